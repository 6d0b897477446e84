#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/browse/browse_filter.h"
#include "models/category_with_channels.h"
#include "providers/hidden_category_cells.h"
#include "providers/stremio_genre_filter_cells.h"
#include "runtime/state/family.h"
#include "runtime/state/notifier.h"
#include "runtime/state/provider.h"

namespace ombrix {

struct BrowseChannelRow;

// The remembered filter of a catalogue tab, by content type: absent while
// the tab shows its category rows. Assigned by its writers (the tab on a
// genre or platform choice, the grid header on a sort change); lives until
// the application ends.
class BrowseFilterCacheNotifier : public state::Notifier<std::optional<BrowseFilter>> {
 public:
  explicit BrowseFilterCacheNotifier(const std::string& /*channelType*/) {}
  std::optional<BrowseFilter> build(state::Ref&) override { return std::nullopt; }
  void set(std::optional<BrowseFilter> filter) { setState(std::move(filter)); }
  void clear() { setState(std::nullopt); }
};
extern const state::Family<state::NotifierProvider<BrowseFilterCacheNotifier>, std::string>
    browseFilterCacheProvider;

// The paged grid of one content type ("movie", "series", "live"), 60 items
// a page. Without a genre or platform, films and series page through the
// local catalogue and live channels through the active sources' rows; a
// genre or platform asks the backend's browse pages and maps their TMDB
// ids onto the profile's own titles (TMDB-only "tmdb:" items when the
// profile has no source but a stream add-on), continuing with the add-on
// genre search when a genre runs dry. An error of the browse request itself
// never fails the grid: it keeps what it has and offers no more pages.
//
// Rebuilt at page 1 whenever the remembered filter, the hidden channels,
// the sources, the add-ons or the profile change. A build or `refresh`
// makes every running load stale: its answer changes nothing. Thread
// affinity: the UI thread.
class BrowseNotifier : public state::AsyncNotifier<BrowseResult> {
 public:
  static constexpr int64_t kPageSize = 60;

  explicit BrowseNotifier(std::string channelType) : channelType_(std::move(channelType)) {}
  QCoro::Task<BrowseResult> build(state::Ref& ref) override;

  // Page 1 again, as loading first; the result only if no newer build or
  // refresh began meanwhile.
  QCoro::Task<void> refresh();
  // The page after the loaded one, single-flight; nothing without a value
  // or without more pages. A failure becomes the state and is passed on.
  QCoro::Task<void> loadMore();

 private:
  QCoro::Task<BrowseResult> _fetchPage(int64_t page, std::vector<Channel> previous);
  QCoro::Task<BrowseResult> _fetchServerFiltered(IdSetRef hiddenIds, int64_t page,
                                                 std::vector<Channel> previous,
                                                 std::vector<std::string> sourceIds,
                                                 std::string type);
  QCoro::Task<IdSetRef> _hiddenChannelIds();
  // The add-on genre search after the backend ran dry (or failed): its
  // result, with the offset and release map taken over.
  QCoro::Task<StremioGenreFilterResult> addonGenrePage(const std::string& type,
                                                       const std::string& genre,
                                                       const std::vector<Channel>& previous,
                                                       bool useBackendRelevance);

  std::string channelType_;
  BrowseFilter filter_ = kDefaultBrowseFilter;
  std::optional<std::string> backendCursor_;
  int64_t backendTotal_ = -1;
  int64_t localTotal_ = -1;
  int64_t addonOffset_ = 0;
  StremioReleaseInfoById addonReleaseInfo_;
  StremioGenreCatalogueOffsets addonCatalogueOffsets_;
  bool loadingMore_ = false;
  int64_t generation_ = 0;
};
extern const state::Family<state::AsyncNotifierProvider<BrowseNotifier>, std::string>
    browseProvider;

// A local browse row as a grid item (id: the representative row's).
Channel _browseRowToChannel(const BrowseChannelRow& row);

// The first page of the recently-added page of "movie" or "series": the 60
// newest titles of the type in the active sources, kids-filtered, none
// whose representative row is hidden. Rebuilt on the hidden channels, the
// profile's id and kids age and the source signature.
extern const state::Family<state::FutureProvider<std::vector<ChannelRef>>, std::string>
    recentlyAddedRailProvider;

// The genre names of a content type in a language, for the genre chips.
struct GenreListKey {
  std::string channelType;
  std::string lang;
  friend bool operator==(const GenreListKey&, const GenreListKey&) = default;
};
}  // namespace ombrix

template <>
struct std::hash<ombrix::GenreListKey> {
  size_t operator()(const ombrix::GenreListKey& k) const {
    return std::hash<std::string>()(k.channelType) * 31 + std::hash<std::string>()(k.lang);
  }
};

namespace ombrix {

// The app-meta key of a profile's copy of one genre list.
std::string genreListCacheKey(const std::string& profileId, const GenreListKey& key);

// GET "/profiles/<id>/genres_v3" for films and series, kept as a copy per
// profile, type and language (a stored copy answers at once and is
// refreshed in the background); empty for any other type, and on any
// failure. Kept alive; rebuilt on source changes and profile switches.
extern const state::Family<state::FutureProvider<std::vector<std::string>>, GenreListKey>
    genresProvider;

}  // namespace ombrix
