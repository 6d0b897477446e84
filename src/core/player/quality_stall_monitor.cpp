/*
 * Keeps a sliding window of recent stalls, timed from construction on a monotonic clock, so
 * changes of the wall clock have no effect.
 */
#include "core/player/quality_stall_monitor.h"

#include <algorithm>

#include "base/async/clock.h"

namespace ombrix {

QualityStallMonitor::QualityStallMonitor(Clock& clock)
    : clock_(clock), started_(clock.monotonic()) {}

long long QualityStallMonitor::_nowMs() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(clock_.monotonic() - started_)
      .count();
}

bool QualityStallMonitor::recordStall(int durationMs) {
  const long long now = _nowMs();
  if (durationMs < 500) return false;
  std::erase_if(stalls_, [&](const Stall& s) { return s.endedAt < now - 60000; });
  stalls_.push_back({durationMs, now});
  // Stalls during the cool-down are already stored above, so they can count towards the next
  // decision.
  if (_lastTriggerAt && now - *_lastTriggerAt < 30000) return false;
  long long total = 0;
  for (const Stall& s : stalls_) total += s.duration;
  if (stalls_.size() >= 3 || (stalls_.size() >= 2 && total >= 8000)) {
    // Stalls that led to one decision must not count towards another.
    stalls_.clear();
    _lastTriggerAt = now;
    return true;
  }
  return false;
}

void QualityStallMonitor::reset() {
  stalls_.clear();
  _lastTriggerAt.reset();
}

}  // namespace ombrix
