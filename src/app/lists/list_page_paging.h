#pragma once

#include <algorithm>

#include <QtGlobal>

#include "app/catalogue/catalogue_rules.h"

namespace ombrix {

// What a list page shows of its paged cell (how many entries it holds,
// whether more exist, whether a further page loads or failed) and when it
// asks for the next page: while its grid is shorter than four rows, or
// once a scroll nears the end.
struct ListPagePaging {
  int count = 0;
  bool hasMore = false;
  bool loadingMore = false;
  bool loadMoreFailed = false;

  template <typename Page>
  void take(const Page& page) {
    count = static_cast<int>(page.items.size());
    hasMore = page.hasMore;
    loadingMore = page.isLoadingMore;
    loadMoreFailed = page.loadMoreFailed;
  }
  // The cell holds no page: it loads or failed.
  void clear() { *this = ListPagePaging{}; }

  bool mayAsk() const { return hasMore && !loadingMore && !loadMoreFailed; }
  bool wantsMoreWhenFilled(int columns) const {
    return mayAsk() && count < 4 * std::max(1, columns);
  }
  bool wantsMoreWhenScrolled(qreal contentHeight, qreal contentY, qreal viewportHeight) const {
    return mayAsk() && pagedListWantsMore(contentHeight, contentY, viewportHeight);
  }
};

}  // namespace ombrix
