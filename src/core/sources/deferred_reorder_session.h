#pragma once

#include <memory>
#include <utility>
#include <vector>

namespace ombrix {

// A working copy of an ordered list while the user rearranges it: moves are
// in-memory list operations, and the final order goes to a persisting step
// only once, at `commit`. The session owns its copy: later changes of the
// caller's list do not reach it.
template <typename T>
class DeferredReorderSession {
 public:
  explicit DeferredReorderSession(std::vector<T> initial) : items_(std::move(initial)) {}

  const std::vector<T>& items() const { return items_; }

  // Drag-and-drop convention: `to` counts positions before the item is
  // removed, so moving forward lands one place earlier than `to`. Out of
  // range moves do nothing.
  void move(int from, int to) {
    const int count = static_cast<int>(items_.size());
    if (from < 0 || from >= count) return;
    if (from < to) --to;
    if (to < 0 || to > count - 1) return;
    T item = std::move(items_[from]);
    items_.erase(items_.begin() + from);
    items_.insert(items_.begin() + to, std::move(item));
  }
  void moveUp(int index) {
    if (index > 0 && index < static_cast<int>(items_.size())) move(index, index - 1);
  }
  void moveDown(int index) {
    if (index >= 0 && index < static_cast<int>(items_.size()) - 1) move(index, index + 2);
  }

  // Hands `persist` a fixed copy of the order that it cannot change and
  // later moves do not touch; its result is persist's. The session itself
  // is unchanged, and commit may be called again.
  template <typename Persist>
  auto commit(Persist&& persist) const {
    return std::forward<Persist>(persist)(std::make_shared<const std::vector<T>>(items_));
  }

 private:
  std::vector<T> items_;
};

}  // namespace ombrix
