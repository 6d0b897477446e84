#pragma once

#include <chrono>
#include <optional>
#include <vector>

namespace ombrix {

class Clock;

// Decides from a series of live stalls when switching to a lower-quality copy
// of the channel is justified: three stalls within a minute, or two that add
// up to 8 s, with a 30 s cool-down after each decision.
// Thread affinity: the UI thread. The clock must outlive the monitor.
class QualityStallMonitor {
 public:
  explicit QualityStallMonitor(Clock& clock);

  // True when a quality downgrade is justified.
  bool recordStall(int durationMs);
  void reset();

 private:
  struct Stall {
    long long duration;
    long long endedAt;
  };
  long long _nowMs() const;

  Clock& clock_;
  std::chrono::steady_clock::time_point started_;
  std::vector<Stall> stalls_;
  std::optional<long long> _lastTriggerAt;
};

}  // namespace ombrix
