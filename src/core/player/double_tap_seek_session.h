#pragma once

#include <chrono>
#include <optional>

namespace ombrix {

// The result of one tap: where to seek. Not clamped to the media; the
// player's seek decides what a target outside it does.
struct DoubleTapSeekUpdate {
  std::chrono::milliseconds target{0};
};

// The arithmetic of a run of double-tap seeks: every tap moves the target
// 10 s further from where the run started, not from where playback has got
// to meanwhile. A tap in the other direction starts a new run.
// Thread affinity: the UI thread (one session per player).
class DoubleTapSeekSession {
 public:
  static constexpr int kStepSeconds = 10;

  // `direction` is +1 (forward) or -1 (backward).
  DoubleTapSeekUpdate add(std::chrono::milliseconds currentPosition, int direction);
  // Ends the run: the next tap starts from its own position.
  void reset();

  const std::optional<std::chrono::milliseconds>& anchor() const { return anchor_; }
  int offsetSeconds() const { return offsetSeconds_; }

 private:
  std::optional<std::chrono::milliseconds> anchor_;
  int offsetSeconds_ = 0;
};

}  // namespace ombrix
