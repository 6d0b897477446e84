#pragma once

#include <functional>
#include <memory>
#include <utility>

#include <QtCore/qnamespace.h>

#include "base/async/clock.h"

namespace ombrix {

// The select keys of a card or tile: the remote's Select, Return and the
// numpad's Enter.
inline bool isCardSelectKey(int key) {
  return key == Qt::Key_Select || key == Qt::Key_Return || key == Qt::Key_Enter;
}

// The remote's held select on a card or tile: a press starts the hold; held
// for `kDuration` it calls `onHeld` with its row (the quick actions), released
// sooner on the same row it is a plain activation.
class SelectHold {
 public:
  static constexpr Millis kDuration{550};

  // Starts a hold of `row` by `key`; a hold already running (a second key, a
  // repeat) is left as it is.
  void press(Clock& clock, int row, int key, std::function<void(int row)> onHeld) {
    if (key_ != 0) return;
    row_ = row;
    key_ = key;
    fired_ = false;
    timer_ = clock.schedule(kDuration, [this, onHeld = std::move(onHeld)] {
      if (key_ == 0) return;
      fired_ = true;
      onHeld(row_);
    });
  }
  // Whether `key` is the one holding.
  bool holds(int key) const { return key_ != 0 && key == key_; }
  // Ends the hold of `key`: true when it was short and ends on `row` (the
  // row activates).
  bool release(int row, int key) {
    if (!holds(key)) return false;
    const bool tap = !fired_ && row_ == row;
    reset();
    return tap;
  }
  // The row held, -1 when none.
  int row() const { return key_ != 0 ? row_ : -1; }
  // The held row moved to `row` (the list changed around it); -1 drops the
  // hold.
  void follow(int row) {
    if (key_ == 0) return;
    if (row < 0) {
      reset();
    } else {
      row_ = row;
    }
  }
  // Drops the hold when `row` loses focus or goes away.
  void cancelFor(int row) {
    if (row == row_) reset();
  }
  void reset() {
    row_ = -1;
    key_ = 0;
    fired_ = false;
    timer_.reset();
  }

 private:
  int row_ = -1;
  int key_ = 0;
  bool fired_ = false;
  std::unique_ptr<ClockTimer> timer_;
};

}  // namespace ombrix
