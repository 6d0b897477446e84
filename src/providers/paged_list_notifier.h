#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include <QCoro/QCoroTask>

#include "models/resolved_subscription_item.h"
#include "providers/profile_cells.h"
#include "runtime/state/state.h"

namespace ombrix {

// The paging of a list notifier whose state is one growing page (`Page` has
// `loadedFor`, `page`, `hasMore`, `orderToken`, `isLoadingMore` and
// `loadMoreFailed`). Subclasses count their builds in `generation_`.
//
// Thread affinity: the UI thread.
template <typename Page>
class PagedListNotifier : public state::AsyncNotifier<Page> {
 protected:
  // The next page, one at a time: `fetch(page)` reads it and
  // `append(into, next)` adds it to what was loaded. A failure marks
  // `loadMoreFailed` and keeps what was loaded; another order token than
  // page 1's reloads from page 1. A rebuild meanwhile drops the page. Never
  // fails.
  template <typename Fetch, typename Append>
  QCoro::Task<void> loadNextPage(Fetch fetch, Append append) {
    if (loadingMore_ || !this->mounted()) co_return;
    const std::optional<Page> held = this->state().valueOrNull();
    if (!held || !held->hasMore || !isCurrent(held->loadedFor, this->ref().container())) co_return;
    loadingMore_ = true;
    const uint64_t generation = generation_;
    Page loading = *held;
    loading.isLoadingMore = true;
    loading.loadMoreFailed = false;
    this->setData(loading);
    try {
      auto fetching = fetch(held->page + 1);
      Page next = co_await std::move(fetching);
      if (!this->mounted() || generation != generation_) {
        loadingMore_ = false;
        co_return;
      }
      if (next.orderToken != held->orderToken) throw CustomListOrderConflict();
      Page merged = *held;
      append(merged, std::move(next));
      merged.isLoadingMore = false;
      merged.loadMoreFailed = false;
      this->setData(std::move(merged));
    } catch (const CustomListOrderConflict&) {
      if (this->mounted() && generation == generation_) this->ref().invalidateSelf();
    } catch (...) {
      if (this->mounted() && generation == generation_) {
        Page failed = *held;
        failed.hasMore = true;
        failed.isLoadingMore = false;
        failed.loadMoreFailed = true;
        this->setData(std::move(failed));
      }
    }
    loadingMore_ = false;
  }

  uint64_t generation_ = 0;

 private:
  bool loadingMore_ = false;
};

}  // namespace ombrix
