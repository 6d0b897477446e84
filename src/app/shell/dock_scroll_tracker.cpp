/*
 * Decides from successive scroll offsets when the dock compacts or expands, keeping an anchor
 * between calls so that small movements change nothing.
 */
#include "app/shell/dock_scroll_tracker.h"

#include <algorithm>

namespace ombrix {

bool DockScrollTracker::update(double offset, bool userScroll) {
  offset = std::max(offset, 0.0);
  double anchor = 0;
  if (anchor_) {
    anchor = *anchor_;
  } else if (userScroll) {
    anchor = offset;
  } else {
    return false;
  }
  bool next = compact_;
  if (offset > kNearTop) {
    if (compact_) {
      anchor = std::max(anchor, offset);
      anchor_ = anchor;
      if (anchor - offset < kHysteresis) return false;
      next = false;
    } else {
      anchor = std::min(anchor, offset);
      anchor_ = anchor;
      // From an anchor of 60, offset 85 is only 25 away and does nothing; 88 compacts. After
      // scrolling on to 200, 172 expands again.
      if (offset < kCompactFrom || offset - anchor < kHysteresis) return false;
      next = true;
    }
  } else {
    next = false;
  }
  anchor_ = offset;
  const bool changed = next != compact_;
  compact_ = next;
  return changed;
}

}  // namespace ombrix
