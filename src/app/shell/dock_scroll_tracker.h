#pragma once

#include <optional>

namespace ombrix {

// When the phone dock compacts and expands as the active tab's feed
// scrolls. The anchor is the shallowest (while expanded) or deepest (while
// compact) offset since the last change; the dock follows only scrolling a
// user began: without an anchor, a scroll that is not the user's does
// nothing.
class DockScrollTracker {
 public:
  static constexpr double kNearTop = 24;  // at or above it the dock is always full
  static constexpr double kHysteresis = 28;
  static constexpr double kCompactFrom = 80;

  // Applies one scroll offset (position − minimum extent, never below 0);
  // answers whether `compact()` changed.
  bool update(double offset, bool userScroll = false);
  // Forgets the anchor (tab changes, the phone back to Home).
  void reset() { anchor_.reset(); }

  bool compact() const { return compact_; }
  const std::optional<double>& anchor() const { return anchor_; }

 private:
  std::optional<double> anchor_;
  bool compact_ = false;
};

}  // namespace ombrix
