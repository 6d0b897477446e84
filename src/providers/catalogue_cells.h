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
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "models/category_with_channels.h"
#include "models/channel.h"
#include "runtime/state/container.h"
#include "runtime/state/family.h"
#include "runtime/state/state.h"

namespace ombrix {

using CategoryList = std::vector<CategoryWithChannels>;
using CategoryDescriptorList = std::vector<CatalogueCategoryDescriptor>;

// The ids of the current profile's active sources, in the order of those
// sources (`resolveActiveSourcesImmediately`: no wait for the network).
QCoro::Task<std::vector<std::string>> profileSourceIds(state::ProviderContainer& container);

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

// Always the empty list, kept for the container's life: the features that
// rebuild the catalogue cells invalidate it with them.
extern const state::FutureProvider<CategoryList> catalogueProvider;
extern const state::FutureProvider<CategoryList> moviesCatalogueProvider;
extern const state::FutureProvider<CategoryList> seriesCatalogueProvider;

// The live categories: `catalogueForType("live")` (guide hydration while
// automatic merging is off, raw names with separate live channels), followed
// by the add-on live categories. While merging is off, a guide refresh
// re-attaches the programmes to the channels it holds.
class LiveCatalogueNotifier : public state::AsyncNotifier<CategoryList> {
 public:
  QCoro::Task<CategoryList> build(state::Ref& ref) override;

 private:
  QCoro::Task<void> refreshEpg(uint64_t generation);
  uint64_t generation_ = 0;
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

}  // namespace ombrix
