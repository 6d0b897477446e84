/*
 * Decides from periodic samples when the buffer plan should grow or shrink. Each sample is taken
 * as a break in measuring, as buffering or as playing; stalls and a draining buffer lead to _grow,
 * long smooth play to a shrink step. Memory pressure lowers the plan's limits, and later growth
 * stays under them. Plans are replaced whole, and the caller has to apply the new one whenever a
 * call returns true.
 */
#include "core/player/auto_buffer_controller.h"

#include <algorithm>
#include <cmath>

namespace ombrix {
namespace {

using Millis = AutoBufferController::Millis;
using namespace std::chrono_literals;

struct Tuning {
  int step;               // growth and shrink step of cacheSecs
  Millis growInterval;    // minimum time between two growths
  int assumedWait;        // pause wait when the plan has none
  int maxWait;            // upper bound of the pause wait
  int minWait;            // lower bound of the pause wait when shrinking
  Millis smoothTime;      // smooth playing before a shrink
  Millis stallGrowAfter;  // buffering time before a stall forces growth
  size_t stallsToGrow;    // finished stalls within 60 s needed to grow
  int pressureFloor;      // lower bound of cacheSecs and maxCacheSecs under pressure
};

constexpr Tuning kLive{5, 5s, 3, 12, 3, 300s, 500ms, 1, 5};
constexpr Tuning kFilm{15, 15s, 2, 8, 2, 120s, 3s, 2, 10};

const Tuning& tuning(bool isLive) { return isLive ? kLive : kFilm; }

constexpr Millis kMinStall = 500ms;
constexpr Millis kStallWindow = 60s;
constexpr Millis kMaxWallStep = 6s;
constexpr Millis kMaxPositionLead = 5s;
constexpr Millis kIgnoreAfterDiscontinuity = 5s;

// If the bounds cross, `low` wins, whereas std::clamp would be undefined.
int clampInt(int value, int low, int high) { return std::max(low, std::min(value, high)); }

}  // namespace

AutoBufferController::AutoBufferController(BufferPlan plan, bool isLive, StallCallback onStall)
    : isLive_(isLive), onStall_(std::move(onStall)), _initialPlan(plan), plan_(plan) {}

bool AutoBufferController::sample(std::optional<double> bufferedSecs, bool isBuffering, Millis now,
                                  bool isPlaying, Millis position) {
  if (!plan_.adaptive) return false;
  const Tuning& t = tuning(isLive_);
  // After a restart there is no earlier sample, so both steps are zero and the jump test below
  // passes.
  const Millis wallStep = _lastSampleAt ? now - *_lastSampleAt : 0ms;
  const Millis positionStep = _lastPosition ? position - *_lastPosition : 0ms;
  _lastSampleAt = now;
  _lastPosition = position;

  // A pause, a long gap between samples or a jump in position makes the measurements useless. With
  // samples 1 s apart, the position may advance by up to 6 s; more, or any step back, counts as a
  // seek.
  if (!isPlaying || wallStep > kMaxWallStep || positionStep < 0ms ||
      positionStep > wallStep + kMaxPositionLead) {
    discontinuity(now);
    return false;
  }
  // The sample was already recorded above, so the first one after the ignored period has correct
  // steps.
  if (now < _ignoreUntil) return false;
  if (positionStep > 0ms) _hasPlayed = true;

  if (isBuffering) {
    _smoothPlay = 0ms;
    _lastBufferedSecs.reset();
    _bufferDeclines = 0;
    if (!_hasPlayed) return false;  // start-up buffering is not a stall
    if (!_stallStartedAt) {
      _stallStartedAt = now;
      _grewDuringStall = false;
    }
    if (_grewDuringStall || now - *_stallStartedAt < t.stallGrowAfter) return false;
    // Growth can be refused by the minimum interval; the flag then stays false and the next
    // buffering sample tries again.
    _grewDuringStall = _grow(now);
    return _grewDuringStall;
  }

  bool replaced = false;
  if (_stallStartedAt) {
    const Millis length = now - *_stallStartedAt;
    if (length >= kMinStall) {
      if (onStall_) onStall_(length);
      // Stalls older than the window are dropped before counting. For a film, stalls ending at 10
      // s and 50 s are both in the window, so the second one asks for growth.
      std::erase_if(_recentStalls, [&](Millis at) { return at < now - kStallWindow; });
      const size_t recent = _recentStalls.size();
      _recentStalls.push_back(now);
      // Live grows on every stall; films need this one and one more within the window.
      if (!_grewDuringStall && recent + 1 >= t.stallsToGrow) replaced = _grow(now);
    }
    _stallStartedAt.reset();
  }

  if (positionStep > 0ms) {
    // Capped by the elapsed time, so a small leap in position does not count as extra smooth play.
    _smoothPlay += std::min(positionStep, wallStep);
    if (bufferedSecs && std::isfinite(*bufferedSecs) && *bufferedSecs >= 0) {
      // Only a drop of more than half a second counts as a decline, and any other reading starts
      // the count again. Readings of 4.5, 3.8, 3.1 and 2.4 make three declines with under 3 s
      // left, so the plan grows before a stall.
      if (_lastBufferedSecs && *bufferedSecs < *_lastBufferedSecs - 0.5)
        ++_bufferDeclines;
      else
        _bufferDeclines = 0;
      _lastBufferedSecs = *bufferedSecs;
      if (_bufferDeclines > 2 && *bufferedSecs < 3.0) {
        if (_grow(now)) replaced = true;
        _bufferDeclines = 0;
      }
    }
  }
  if (positionStep == 0ms && wallStep > 0ms) _smoothPlay = 0ms;
  // _grow zeroes the smooth time, so a sample that grew the plan always returns here and never
  // shrinks it as well.
  if (_smoothPlay < t.smoothTime) return replaced;

  _smoothPlay = 0ms;
  // Shrinking stops at the initial cache length, unless memory pressure has pushed the maximum
  // below it.
  const int floor = clampInt(_initialPlan.cacheSecs, 0, plan_.maxCacheSecs);
  // A film plan at 60 s with a wait of 4 s goes to 45 s and 3 s.
  const int seconds = clampInt(plan_.cacheSecs - t.step, floor, plan_.maxCacheSecs);
  const int wait = clampInt(plan_.pauseWaitSecs.value_or(0) - 1, t.minWait, t.maxWait);
  if (seconds != plan_.cacheSecs || wait != plan_.pauseWaitSecs) {
    _update(seconds, wait);
    return true;
  }
  return replaced;
}

// Lengthens the cache by one step and the pause wait with it: live 15 s/3 s becomes 20 s/6 s, then
// 25 s/12 s; a film's 30 s/2 s becomes 45 s/3 s. Returns false, without starting a new interval,
// when both values are already at their limits.
bool AutoBufferController::_grow(Millis now) {
  const Tuning& t = tuning(isLive_);
  if (_lastGrowAt && now - *_lastGrowAt < t.growInterval) return false;
  const int seconds = clampInt(plan_.cacheSecs + t.step, 0, plan_.maxCacheSecs);
  const int base = plan_.pauseWaitSecs.value_or(t.assumedWait);
  int wait = clampInt(isLive_ ? base * 2 : base + 1, 0, t.maxWait);
  wait = clampInt(wait, 0, seconds);
  if (seconds == plan_.cacheSecs && wait == plan_.pauseWaitSecs) return false;
  _lastGrowAt = now;
  _smoothPlay = 0ms;
  _recentStalls.clear();
  _update(seconds, wait);
  return true;
}

// The start-up delay is set to 0, so a replaced plan asks for no initial pause.
void AutoBufferController::_update(int seconds, int wait) {
  plan_ = BufferPlan{
      true, seconds, plan_.maxCacheSecs, 0, clampInt(wait, 0, seconds), plan_.maxDemuxerMiB};
}

// Halves the cache, its maximum and the demuxer bound: a film plan of 30 s, 120 s and 512 MiB
// becomes 15 s, 60 s and 256 MiB. A plan without a bound is treated as having 256 MiB and gets
// 128.
bool AutoBufferController::memoryPressure(Millis now) {
  if (!plan_.adaptive) return false;
  const int floor = tuning(isLive_).pressureFloor;
  const int maxSecs = clampInt(plan_.maxCacheSecs / 2, floor, plan_.maxCacheSecs);
  const int cap = clampInt(plan_.maxDemuxerMiB.value_or(256) / 2, 16, 512);
  const int seconds = clampInt(plan_.cacheSecs / 2, floor, maxSecs);
  std::optional<int> wait;
  if (plan_.pauseWaitSecs) wait = clampInt(*plan_.pauseWaitSecs, 0, seconds);
  plan_ = BufferPlan{true, seconds, maxSecs, 0, wait, cap};
  discontinuity(now);
  return true;
}

// The plan and the time of the last growth are kept, so a seek does not allow an early second
// growth. Clearing _hasPlayed makes the buffering that follows count as start-up, not as a stall.
void AutoBufferController::discontinuity(Millis now) {
  _ignoreUntil = now + kIgnoreAfterDiscontinuity;
  _stallStartedAt.reset();
  _lastSampleAt.reset();
  _lastPosition.reset();
  _lastBufferedSecs.reset();
  _bufferDeclines = 0;
  _smoothPlay = 0ms;
  _recentStalls.clear();
  _hasPlayed = false;
}

// Live streams get their start-up fill on top of a minute, so a 30 s delay gives 90 s.
BufferingRecoveryPlan bufferingRecoveryPlan(bool isLive, int startupDelaySecs) {
  if (!isLive) return {std::chrono::seconds(20)};
  return {std::chrono::seconds(startupDelaySecs + 60)};
}

}  // namespace ombrix
