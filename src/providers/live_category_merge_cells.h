#pragma once

// The live categories as the live tab shows them while same-named categories
// of several sources merge (`liveAutoMergeProvider`): categories whose names
// give one non-empty merge key (`liveCategoryMergeKey`) become one category
// "merged:" + key, named by `mergedLiveCategoryName`, with the smallest
// display order of its members and their ids (in catalogue order) in
// `mergedCategoryIds`. Its channels are those of all members, one per live
// group. Add-on live categories come last in the descriptors and are never
// merged there.
//
// Thread affinity: the UI thread; the reads run on the database's workers.

#include <cstdint>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "models/category_with_channels.h"
#include "providers/category_page_cells.h"
#include "providers/live_epg_catalogue_notifier.h"
#include "runtime/state/state.h"

namespace ombrix {

// The live categories without channels: the descriptors, grouped by merge
// key while merging is on (by display order, then the custom order read
// once), followed by the add-on live categories as they stand.
extern const state::FutureProvider<std::vector<CategoryWithChannels>> liveDirectCategoriesProvider;

// The live catalogue with merged categories carrying at most 15 channel
// groups each (hidden channels left out, `channelCount` the groups of the
// whole category) and every channel's programme on air from one guide read;
// by display order, then the custom order. While merging is off it hands out
// the list of `liveCatalogueProvider` itself. While merging is on, a guide
// refresh re-attaches the programmes in place.
class MergedLiveCatalogueNotifier : public LiveEpgCatalogueNotifier {
 public:
  QCoro::Task<LiveCategoryListRef> build(state::Ref& ref) override;

 private:
  QCoro::Task<LiveCategoryListRef> _buildCatalogue(state::Ref& ref);
};
extern const state::AsyncNotifierProvider<MergedLiveCatalogueNotifier> mergedLiveCatalogueProvider;

// The channels of a merged category page by page, keyed by the member ids
// joined with ",": one per live group across the members, hidden channels
// left out but counted, so paging goes on to the last group. Rebuilt from
// page 1 when the separate-channels setting, the profile or the hidden
// channels change; waits for the channel user-state sync (its failure is
// ignored).
class MergedLiveCategoryPageNotifier : public ChannelPagesNotifier {
 public:
  explicit MergedLiveCategoryPageNotifier(std::string key) : key_(std::move(key)) {}
  QCoro::Task<CategoryPage> build(state::Ref& ref) override;

 private:
  QCoro::Task<CategoryPage> _fetch(int64_t page) override;
  std::vector<std::string> _categoryIds() const;

  std::string key_;
  int64_t total_ = 0;
};
extern const state::Family<state::AsyncNotifierProvider<MergedLiveCategoryPageNotifier>,
                           std::string>
    mergedLiveCategoryPageProvider;

}  // namespace ombrix
