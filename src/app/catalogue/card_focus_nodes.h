#pragma once

#include <string>
#include <utility>
#include <vector>

#include <QPointer>
#include <QQuickItem>

namespace ombrix {

// The focus stops of a TV grid's cards by channel id: the card views that
// took focus, so that focus can return to a card by its id. An entry stays
// until the map grows past `kCardFocusNodeLimit`; then each lookup first
// drops every entry that is not the one asked for, whose view is gone or
// out of a window and has no focus (`pruneCardFocusNodes`). The views
// belong to their grid; the map only watches them.
//
// Thread affinity: the UI thread.
class CardFocusNodes {
 public:
  // The view of `id` from now on (replacing an earlier one).
  void remember(const std::string& id, QQuickItem* card);
  // The view of `id` while it is in a window; null otherwise.
  QQuickItem* node(const std::string& id);
  size_t size() const { return nodes_.size(); }
  void clear() { nodes_.clear(); }

 private:
  void prune(const std::string& requested);

  std::vector<std::pair<std::string, QPointer<QQuickItem>>> nodes_;
};

// Whether focus that a list change took from a card of `grid` is still
// waiting to be placed: the window's focus fell back to the grid, to a scope
// holding it, to nothing, or the view moved it to another of its cards. Not
// when the person has meanwhile put it elsewhere: on the grid's `header` (or
// anything in it) or outside the grid.
//
// Thread affinity: the UI thread.
bool gridFocusFellBack(const QQuickItem* grid, const QQuickItem* header);

}  // namespace ombrix
