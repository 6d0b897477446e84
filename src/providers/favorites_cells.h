#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QCoro/QCoroTask>

#include "models/channel.h"
#include "models/virtual_favorite.h"
#include "providers/refresh_groups.h"
#include "runtime/state/container_handle.h"
#include "runtime/state/state.h"

namespace ombrix {

// The cells that show the current profile's favourites: rebuilt after every
// favourite change.
inline const state::RefreshGroup favoritesRefreshGroup{"favorites"};

// The current profile's favourites: the local channels among them and the
// favourites no local row backs.
struct FavoritesList {
  std::vector<Channel> channels;
  std::vector<VirtualFavorite> virtualFavorites;
  // Channel id -> the server's favourite id ("favorite_id" of an item).
  std::map<std::string, std::string> favoriteIdByChannel;
};

// GET /profiles/{p}/favorites ({"items": channels, "virtual_items"}). Fails
// with the backend's error, TypeError/FormatException for a reply that
// cannot be read.
QCoro::Task<FavoritesList> loadFavoritesList(state::Ref& ref);

inline const auto favoritesListProvider = state::FutureProvider<FavoritesList>(
    [](state::Ref& ref) { return loadFavoritesList(ref); },
    state::ProviderOptions{}.named("favoritesListProvider").refreshedWith(favoritesRefreshGroup));

// The home feed's favourites preview: the first 12 favourite films, series
// and live channels (kids-filtered, in favourite order) of the kinds whose
// home sections are shown, and the kinds ("movie", "series", "live") that
// hold more than 12. Empty while the hidden section ids or the favourites
// load.
struct HomeFavoritesByType {
  static constexpr size_t kPreviewSize = 12;
  std::vector<Channel> movies;
  std::vector<Channel> series;
  std::vector<Channel> live;
  std::vector<std::string> kindsWithMore;

  bool hasMore(std::string_view kind) const {
    for (const std::string& k : kindsWithMore) {
      if (k == kind) return true;
    }
    return false;
  }
};
extern const state::Provider<HomeFavoritesByType> homeFavoritesByTypeProvider;

// The possible references of a channel inside its source: its stored
// reference plus its stream URL when that differs; otherwise the Xtream id,
// the stream URL and the guide id, each when present.
std::vector<std::string> channelRefCandidates(const Channel& channel);

// Whether the channel is among `favorites` by source identity (add-on live
// channels by add-on and content id; others by source id and one of
// `channelRefCandidates`).
bool hasSourceRefFavorite(const std::vector<VirtualFavorite>& favorites, const Channel& channel);

// A live favourite's source reference: (source id, source-local reference).
using LiveFavoriteRef = std::pair<std::string, std::string>;

// A live group as an item names it: its effective live group key and the
// item's source.
struct LiveGroupRefsKey {
  std::string groupKey;
  std::string sourceId;
  bool operator==(const LiveGroupRefsKey&) const = default;
};

}  // namespace ombrix

template <>
struct std::hash<ombrix::LiveGroupRefsKey> {
  size_t operator()(const ombrix::LiveGroupRefsKey& key) const noexcept {
    return std::hash<std::string>{}(key.groupKey + '\n' + key.sourceId);
  }
};

namespace ombrix {

// The source references of every quality copy of a live group: the group's
// visible live rows across the profile's live sources while live merging is
// on, else within the key's source only; each row gives its
// `channelRefCandidates`, each (source id, reference) pair once, in row
// order. Empty for an empty group key (nothing is read), and, without
// merging, for an empty source id. Fails when the read fails.
QCoro::Task<std::vector<LiveFavoriteRef>> loadLiveGroupVariantRefs(state::Ref& ref,
                                                                   LiveGroupRefsKey key);

inline const auto liveGroupVariantRefsProvider =
    state::FutureProvider<std::vector<LiveFavoriteRef>>::family<LiveGroupRefsKey>(
        [](state::Ref& ref, LiveGroupRefsKey key) {
          return loadLiveGroupVariantRefs(ref, std::move(key));
        },
        state::ProviderOptions{}
            .named("liveGroupVariantRefsProvider")
            .refreshedWith(catalogueRefreshGroup));

// The favourite writes of the current profile. Every write is refused while
// the backend is degraded (OfflineActionException) and refreshes the
// favourites cells afterwards; an answer that arrives after the profile
// changed gives false and changes nothing.
//
// Thread affinity: the container's thread.
class FavoriteIdsNotifier {
 public:
  explicit FavoriteIdsNotifier(state::ContainerHandle container)
      : container_(std::move(container)) {}

  // POST .../favorites/{id} without a body; the new state.
  QCoro::Task<bool> toggle(std::string channelId);
  // POST .../favorites/{id} with the channel's identity body (add-on live
  // items by add-on and content id); the new state.
  QCoro::Task<bool> toggleChannel(Channel channel);
  // DELETE .../favorites/by-tmdb/{id}?content_type= when a favourite holds
  // the title, else POST .../favorites/by-tmdb; the new state.
  QCoro::Task<bool> toggleTmdb(int64_t tmdbId, std::string contentType);
  // Drops stale live favourites given by their source references, one POST
  // each; the list is refreshed also after a failure, which is rethrown.
  QCoro::Task<void> removeLiveFavoriteRefs(std::string channelId,
                                           std::vector<LiveFavoriteRef> refs);
  // PUT .../favorites/reorder with {"channel_ids"} or {"favorite_ids"}:
  // the profile's favourites in this order. The caller refreshes the list.
  QCoro::Task<void> reorder(std::vector<std::string> channelIds);
  QCoro::Task<void> reorderByFavoriteId(std::vector<std::string> favoriteIds);

 private:
  state::ContainerHandle container_;
};

inline const auto favoriteIdsProvider = state::Provider<std::shared_ptr<FavoriteIdsNotifier>>(
    [](state::Ref& ref) {
      return std::make_shared<FavoriteIdsNotifier>(state::ContainerHandle::of(ref.container()));
    },
    state::ProviderOptions{}.named("favoriteIdsProvider"));

}  // namespace ombrix
