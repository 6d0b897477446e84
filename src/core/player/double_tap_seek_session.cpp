/*
 * Adds each tap to a fixed anchor: from 60 s, three forward taps give 70, 80 and 90 s, and a
 * backward tap at 75 s then gives 65 s.
 */
#include "core/player/double_tap_seek_session.h"

namespace ombrix {

DoubleTapSeekUpdate DoubleTapSeekSession::add(std::chrono::milliseconds currentPosition,
                                              int direction) {
  const int sign = direction < 0 ? -1 : 1;
  if (offsetSeconds_ == 0 || !anchor_ || (offsetSeconds_ < 0) != (sign < 0)) {
    anchor_ = currentPosition;
    offsetSeconds_ = 0;
  }
  offsetSeconds_ += sign * kStepSeconds;
  return DoubleTapSeekUpdate{*anchor_ + std::chrono::seconds(offsetSeconds_)};
}

void DoubleTapSeekSession::reset() {
  anchor_.reset();
  offsetSeconds_ = 0;
}

}  // namespace ombrix
