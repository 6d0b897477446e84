#pragma once

#include <chrono>
#include <memory>

#include <QObject>

#include "base/async/clock.h"

namespace ombrix {

// The easing curves of the smart search views (t in 0 … 1).
double easeInOutCubic(double t);
double easeInOut(double t);  // the standard ease-in-out (cubic Bézier .42, 0, .58, 1)
double easeOutCubic(double t);
// `curve` over the part `begin` … `end` of `t`: 0 before it, 1 after it.
double intervalOf(double t, double begin, double end, double (*curve)(double));

// A value moved from 0 to 1 (or on to `to`) over a duration, or looped,
// on an injected clock: a repeating frame timer of the clock ticks it, so
// a FakeClock walks every timeline headless. `value` is worked out from
// the clock on each read; `ticked` follows each frame and `finished` the
// end of a forward run (`stopped` when `stop` or `setValue` cut it short).
//
// Thread affinity: the UI thread.
class ClockTween : public QObject {
  Q_OBJECT

 public:
  static constexpr Millis kFrame{16};

  explicit ClockTween(Clock& clock, double value = 0, QObject* parent = nullptr);
  ~ClockTween() override;

  double value() const;
  bool running() const { return static_cast<bool>(frames_); }
  bool looping() const { return running() && looping_; }
  bool dismissed() const { return value() <= 0; }
  bool completed() const { return value() >= 1; }

  // Stops a run (without `finished`) and holds at `value`.
  void setValue(double value);
  // From `from` to 1 over `duration`; a duration of 0 completes at once.
  void run(double from, Millis duration);
  // 0 → 1 over `period`, again and again, from 0.
  void loop(Millis period);
  // Stops where it is, emitting `stopped` when it ran.
  void stop();

 signals:
  void ticked();
  void finished();
  void stopped();

 private:
  void frame();
  double progressAt(std::chrono::steady_clock::time_point t) const;

  Clock& clock_;
  double held_ = 0;
  double from_ = 0;
  Millis duration_{0};
  bool looping_ = false;
  std::chrono::steady_clock::time_point start_;
  std::unique_ptr<ClockTimer> frames_;
};

}  // namespace ombrix
