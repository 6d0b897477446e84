/*
 * Computes eased progress and drives a 0 to 1 value from a clock. While the frame timer exists the
 * value is derived from the start time, so late or skipped frames do not slow it; otherwise the
 * held value is returned. The timer therefore doubles as the running flag.
 */
#include "app/smart_search/clock_tween.h"

#include <algorithm>
#include <cmath>

namespace ombrix {

double easeInOutCubic(double t) {
  t = std::clamp(t, 0.0, 1.0);
  return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2;
}

double easeOutCubic(double t) {
  t = std::clamp(t, 0.0, 1.0);
  return 1 - std::pow(1 - t, 3);
}

double easeInOut(double t) {
  // The cubic Bézier (0.42, 0) (0.58, 1): x(s) solved by bisection.
  t = std::clamp(t, 0.0, 1.0);
  const auto bez = [](double a, double b, double s) {
    return 3 * a * s * (1 - s) * (1 - s) + 3 * b * s * s * (1 - s) + s * s * s;
  };
  double lo = 0;
  double hi = 1;
  for (int i = 0; i < 40; ++i) {
    // x grows with s, so halving the range 40 times closes in on the s whose x is t; that s then
    // gives y.
    const double mid = (lo + hi) / 2;
    (bez(0.42, 0.58, mid) < t ? lo : hi) = mid;
  }
  return bez(0, 1, (lo + hi) / 2);
}

// With begin 0.2 and end 0.6, t = 0.4 gives curve(0.5). Equal bounds never reach the division.
double intervalOf(double t, double begin, double end, double (*curve)(double)) {
  if (t <= begin) return 0;
  if (t >= end) return 1;
  return curve((t - begin) / (end - begin));
}

ClockTween::ClockTween(Clock& clock, double value, QObject* parent)
    : QObject(parent), clock_(clock), held_(value) {}

ClockTween::~ClockTween() = default;

double ClockTween::progressAt(std::chrono::steady_clock::time_point t) const {
  const double elapsed = std::chrono::duration<double, std::milli>(t - start_).count();
  const double length = static_cast<double>(duration_.count());
  // A loop of 12000 ms read at 15000 ms gives 0.25. A run from 0.25 over 200 ms gives 0.625 at 100
  // ms.
  if (looping_) return length <= 0 ? 0 : std::fmod(std::max(0.0, elapsed) / length, 1.0);
  if (length <= 0) return 1;
  const double p = std::clamp(elapsed / length, 0.0, 1.0);
  return from_ + (1 - from_) * p;
}

double ClockTween::value() const { return running() ? progressAt(clock_.monotonic()) : held_; }

void ClockTween::setValue(double value) {
  const bool was = running();
  frames_.reset();
  held_ = std::clamp(value, 0.0, 1.0);
  if (was) emit stopped();
  emit ticked();
}

void ClockTween::run(double from, Millis duration) {
  // Restarting drops the old run without emitting stopped or finished.
  frames_.reset();
  looping_ = false;
  from_ = std::clamp(from, 0.0, 1.0);
  duration_ = duration;
  start_ = clock_.monotonic();
  if (duration.count() <= 0 || from_ >= 1) {
    held_ = 1;
    emit ticked();
    emit finished();
    return;
  }
  held_ = from_;
  frames_ = clock_.schedule(
      kFrame, [this] { frame(); }, true);
  emit ticked();
}

void ClockTween::loop(Millis period) {
  frames_.reset();
  looping_ = true;
  duration_ = period;
  start_ = clock_.monotonic();
  held_ = 0;
  frames_ = clock_.schedule(
      kFrame, [this] { frame(); }, true);
  emit ticked();
}

void ClockTween::stop() {
  if (!running()) return;
  // Read before the timer is dropped, since value() falls back to held_ afterwards.
  held_ = value();
  frames_.reset();
  emit stopped();
}

void ClockTween::frame() {
  if (!looping_ && value() >= 1) {
    // The timer goes first, so slots of ticked and finished see a tween at rest at 1.
    frames_.reset();
    held_ = 1;
    emit ticked();
    emit finished();
    return;
  }
  emit ticked();
}

}  // namespace ombrix
