#pragma once

// The recently-added page of films or series (`recentlyAddedPageProvider`):
// every title of the type in the profile's active sources, page by page.
//
// Thread affinity: the UI thread; the reads run on the database's workers.

#include <cstdint>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "models/channel.h"
#include "runtime/state/family.h"
#include "runtime/state/notifier.h"
#include "runtime/state/provider.h"

namespace ombrix {

// One loaded state of the page: every page read so far, in order.
struct RecentlyAddedPage {
  std::vector<Channel> channels;
  int64_t total = -1;  // the number of titles, counted with page 1; -1: not counted
  bool hasMore = false;
  std::string sort;  // the sort the pages were read with
};

// Pages of 60 titles in the chosen sort ("added_desc" at start), kids-
// filtered, without hidden titles (unreadable hidden ids hide nothing). A
// page of exactly 60 rows, hidden ones included, may have a next one.
//
// Rebuilt at page 1 when the hidden channels, the profile's id or kids age
// or the sources change. A build, `refresh` or `setSort` makes every
// running `loadMore` stale: its page is dropped, never appended.
class RecentlyAddedPageNotifier : public state::AsyncNotifier<RecentlyAddedPage> {
 public:
  static constexpr int64_t kPageSize = 60;

  explicit RecentlyAddedPageNotifier(std::string channelType) : type_(std::move(channelType)) {}
  QCoro::Task<RecentlyAddedPage> build(state::Ref& ref) override;

  // Page 1 again, loading first; a failure becomes the state.
  QCoro::Task<void> refresh();
  // The next page, single-flight; nothing without a value or more pages. A
  // failure becomes the state when this load is still current.
  QCoro::Task<void> loadMore();
  // Another sort: stored and page 1 read again; nothing for the same sort.
  QCoro::Task<void> setSort(std::string sortId);

  const std::string& sort() const { return sort_; }

 private:
  QCoro::Task<RecentlyAddedPage> _fetch(int64_t page, std::string sortId);

  std::string type_;
  std::string sort_ = "added_desc";
  int64_t page_ = 1;
  int64_t total_ = -1;
  bool loadingMore_ = false;
  uint64_t generation_ = 0;
};

extern const state::Family<state::AsyncNotifierProvider<RecentlyAddedPageNotifier>, std::string>
    recentlyAddedPageProvider;

}  // namespace ombrix
