#pragma once

#include <algorithm>

#include <QtGlobal>

#include "app/catalogue/catalogue_rules.h"
#include "app/lists/custom_lists_screen_model.h"
#include "app/lists/list_screen_services.h"

namespace ombrix {

// What a list page shows of its paged cell (its view, how many entries it
// holds, whether more exist, whether a further page loads or failed) and
// when it asks for the next page: while its grid of entries is shorter than
// four rows, or once a scroll nears the end.
struct ListPagePaging {
  lists_view::Kind kind = lists_view::Kind::loading;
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
  // The cell's state: the page it holds (empty with no entry and no more to
  // come), else loading or failed.
  template <typename Page>
  void show(const state::AsyncValue<Page>& value) {
    const CellView view = cellView(value);
    if (view == CellView::value) {
      const Page& page = *value.valueOrNull();
      take(page);
      kind =
          page.items.empty() && !page.hasMore ? lists_view::Kind::empty : lists_view::Kind::content;
    } else {
      *this = ListPagePaging{};
      kind = view == CellView::failed ? lists_view::Kind::failed : lists_view::Kind::loading;
    }
  }
  // A page is shown (its entries, or that it has none).
  bool holdsPage() const {
    return kind == lists_view::Kind::empty || kind == lists_view::Kind::content;
  }

  bool mayAsk() const {
    return kind == lists_view::Kind::content && hasMore && !loadingMore && !loadMoreFailed;
  }
  bool wantsMoreWhenFilled(int columns) const {
    return mayAsk() && count < 4 * std::max(1, columns);
  }
  bool wantsMoreWhenScrolled(qreal contentHeight, qreal contentY, qreal viewportHeight) const {
    return mayAsk() && pagedListWantsMore(contentHeight, contentY, viewportHeight);
  }
};

}  // namespace ombrix
