#pragma once

// The local catalogue as the catalogue tabs, the category rows and the live
// views read it for the current profile: its active sources, hidden
// categories and channels, custom category order and kids age applied.
//
// Cells that depend on a set or map held by another cell watch a canonical
// text of it (the JSON of the sorted members), and the current profile only
// through its id and kids age, so that they recompute only when that content
// changes. The descriptor and preview cells also follow catalogue
// publications (`CataloguePublicationRegistry`): after each one they reload
// in the background and rebuild only when what they show differs.
//
// Thread affinity: the UI thread; the reads run on the database's workers.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "models/category_with_channels.h"
#include "models/channel.h"
#include "models/profile.h"
#include "providers/live_epg_catalogue_notifier.h"
#include "runtime/state/container.h"
#include "runtime/state/family.h"
#include "runtime/state/state.h"

namespace ombrix {

using CategoryList = std::vector<CategoryWithChannels>;
using CategoryDescriptorList = std::vector<CatalogueCategoryDescriptor>;

// The ids of the current profile's active sources, in the order of those
// sources (`resolveActiveSourcesImmediately`: no wait for the network).
QCoro::Task<std::vector<std::string>> profileSourceIds(state::ProviderContainer& container);

// What the catalogue cells watch of other cells, so that an equal value
// rebuilds nothing: the hidden channel ids as the JSON text of the sorted
// ids ("[]" while there is none; the previous set while it reloads), the
// current profile's id and its kids age (none for a profile that is not a
// kids profile).
std::string hiddenChannelIdsKey(
    const state::AsyncValue<std::shared_ptr<const std::set<std::string>>>& ids);
std::optional<std::string> currentProfileIdKey(const state::AsyncValue<Profile>& profile);
std::optional<int64_t> currentKidsAgeKey(const state::AsyncValue<Profile>& profile);

// Reads that count a failure as nothing: the hidden channel ids (never
// null), the source priorities (none when empty too) and the custom category
// order by "name|type".
QCoro::Task<std::shared_ptr<const std::set<std::string>>> readHiddenChannelIdsOrEmpty(
    state::ProviderContainer& container);
QCoro::Task<std::optional<std::map<std::string, int64_t>>> sourcePriorityOrNone(
    state::ProviderContainer& container);
QCoro::Task<std::map<std::string, int64_t>> categoryOrderOrEmpty(
    state::ProviderContainer& container);
// Puts the categories with a custom position first, by position (equal
// positions and the others keep their order).
void sortByCustomOrder(std::vector<CategoryWithChannels>& list,
                       const std::map<std::string, int64_t>& order);

// How `catalogueForType` builds a list.
struct CatalogueBuildOptions {
  // Attach the now and next programmes (live only), in one guide read.
  bool hydrateEpg = true;
  // Live channels keep their raw provider names.
  bool useRawLiveName = false;
};

// The categories of one type ("live", "movie", "series") of the profile's
// active sources, each with at most 15 of its visible channels: source by
// source in display order; with a custom order, the positioned categories
// first (by position), then the others by display order across sources.
// Hidden categories, and categories whose channels are all hidden, are
// left out. Watches the catalogue's inputs through `ref`; the repositories'
// failures propagate.
QCoro::Task<CategoryList> catalogueForType(state::Ref& ref, std::string type,
                                           CatalogueBuildOptions options = {});
// The cells `catalogueForType` watches: a build that waits before calling it
// takes these first, so that its rebuilds keep them alive.
void watchCatalogueInputs(state::Ref& ref);

// Always the empty list, kept for the container's life: the features that
// rebuild the catalogue cells invalidate it with them.
extern const state::FutureProvider<CategoryList> catalogueProvider;
extern const state::FutureProvider<CategoryList> moviesCatalogueProvider;
extern const state::FutureProvider<CategoryList> seriesCatalogueProvider;

// The live categories: `catalogueForType("live")` (guide hydration while
// automatic merging is off, raw names with separate live channels), followed
// by the add-on live categories. While merging is known to be off, a guide
// refresh re-attaches the programmes to the channels it holds.
class LiveCatalogueNotifier : public LiveEpgCatalogueNotifier {
 public:
  QCoro::Task<LiveCategoryListRef> build(state::Ref& ref) override;
};
extern const state::AsyncNotifierProvider<LiveCatalogueNotifier> liveCatalogueProvider;

// The categories of one type without channels, source by source in each
// source's order; with a custom order, positioned ones first.
extern const state::FutureProvider<CategoryDescriptorList> moviesCategoryDescriptorsProvider;
extern const state::FutureProvider<CategoryDescriptorList> seriesCategoryDescriptorsProvider;
extern const state::FutureProvider<CategoryDescriptorList> liveCategoryDescriptorsProvider;
// Descriptors equal field by field, in the same order.
bool sameDescriptors(const CategoryDescriptorList& a, const CategoryDescriptorList& b);

struct CategoryPreviewKey {
  std::string categoryId;
  std::string type;
  friend bool operator==(const CategoryPreviewKey&, const CategoryPreviewKey&) = default;
};
}  // namespace ombrix

template <>
struct std::hash<ombrix::CategoryPreviewKey> {
  size_t operator()(const ombrix::CategoryPreviewKey& k) const {
    return std::hash<std::string>{}(k.categoryId) * 31 + std::hash<std::string>{}(k.type);
  }
};

namespace ombrix {

// The first 15 visible channels of one category ("source_order" for live,
// newest first otherwise), `channelCount` the number carried; none for a
// missing category or one without a visible channel.
extern const state::Family<state::FutureProvider<std::optional<CategoryWithChannels>>,
                           CategoryPreviewKey>
    categoryPreviewProvider;

// The newest films and series of the profile's sources (from the 60 newest
// items of any type, so possibly fewer), one per title, hidden channels left
// out.
extern const state::FutureProvider<std::vector<ChannelRef>> recentlyAddedMoviesProvider;
extern const state::FutureProvider<std::vector<ChannelRef>> recentlyAddedSeriesProvider;

// The home feed's new content: the films and series among the 30 newest
// items of any type added in the last seven days (so possibly fewer), one
// per title, hidden channels left out.
extern const state::FutureProvider<std::vector<ChannelRef>> newContentProvider;
// The 60 newest live channels of the last 30 days, hidden categories and
// channels left out, with raw names while separate live channels is on;
// emits again whenever the stored rows change.
extern const state::StreamProvider<std::vector<ChannelRef>> recentlyAddedLiveChannelsProvider;

}  // namespace ombrix
