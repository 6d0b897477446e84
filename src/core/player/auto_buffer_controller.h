#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "core/player/buffer_plan.h"

namespace ombrix {

// Adaptive buffering policy of one open stream: fed periodic samples of the
// engine state, it grows the plan after stalls, shrinks it after long smooth
// playback and halves it under memory pressure. It never talks to the
// engine: a true answer means "apply plan().mediaKitProps()".
//
// Time is the caller's monotonic clock (time since the player started).
// Thread affinity: the caller's (the UI thread).
class AutoBufferController {
 public:
  using Millis = std::chrono::milliseconds;
  using StallCallback = std::function<void(Millis)>;

  AutoBufferController(BufferPlan plan, bool isLive, StallCallback onStall);

  const BufferPlan& plan() const { return plan_; }
  bool isLive() const { return isLive_; }

  // True when the plan was replaced. `bufferedSecs` may be absent, negative
  // or not finite: the buffered-seconds rule is then skipped.
  bool sample(std::optional<double> bufferedSecs, bool isBuffering, Millis now, bool isPlaying,
              Millis position);
  // True when the plan was replaced (always for adaptive plans).
  bool memoryPressure(Millis now);
  // Restarts measuring after a seek, reopen or pause.
  void discontinuity(Millis now);

 private:
  bool _grow(Millis now);
  void _update(int seconds, int wait);

  bool isLive_;
  StallCallback onStall_;
  BufferPlan _initialPlan;
  BufferPlan plan_;
  std::optional<Millis> _lastSampleAt;
  std::optional<Millis> _lastPosition;
  Millis _ignoreUntil{0};
  std::optional<Millis> _stallStartedAt;
  bool _grewDuringStall = false;
  bool _hasPlayed = false;
  std::optional<Millis> _lastGrowAt;
  Millis _smoothPlay{0};
  std::vector<Millis> _recentStalls;
  std::optional<double> _lastBufferedSecs;
  int _bufferDeclines = 0;
};

// How long buffering may last before the player starts its recovery.
struct BufferingRecoveryPlan {
  std::chrono::milliseconds timeout;
};
BufferingRecoveryPlan bufferingRecoveryPlan(bool isLive, int startupDelaySecs);

}  // namespace ombrix
