#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QObject>
#include <QString>

#include "base/async/clock.h"
#include "base/time/date_time.h"

namespace ombrix {

// One choice of the sleep-timer picker: a countdown of `minutes`, the end of
// the content, or off.
struct SleepTimerOption {
  QString label;
  int minutes = 0;
  bool endOfContent = false;
  bool off = false;

  // The picker's choices in order: 10, 15, 20, 30, 45 minutes, 1 hour, the
  // end of the content (not for live playback), off.
  static std::vector<SleepTimerOption> pickerOptions(bool isLive);
};

// The sleep timer of one player: at most one countdown on the clock, or the
// end-of-content mode. `changed` fires on every change of what it shows;
// `onExpire` runs after a countdown has fired (never after dispose()).
//
// Thread affinity: the UI thread; owned by the player that made it.
class SleepTimerController : public QObject {
  Q_OBJECT

 public:
  explicit SleepTimerController(Clock& clock, QObject* parent = nullptr);
  ~SleepTimerController() override;

  // Cancels what runs, then starts the option (off: notifies only when
  // something ran).
  void applyOption(const SleepTimerOption& option);
  bool isOptionActive(const SleepTimerOption& option) const;
  // The time left of a countdown ("04:59", "120:00"), else `fallback`.
  QString label(const QString& fallback) const;
  bool isActive() const { return timer_ != nullptr || endOfContent_; }
  bool endOfContentMode() const { return endOfContent_; }
  // Stops the countdown without running `onExpire`; later changes notify nobody.
  void dispose();

  std::function<void()> onExpire;

 signals:
  void changed();

 private:
  void cancel();
  void expire();

  Clock& clock_;
  std::unique_ptr<ClockTimer> timer_;
  std::optional<DateTime> endTime_;
  std::optional<int> selectedSeconds_;
  bool endOfContent_ = false;
  bool disposed_ = false;
};

}  // namespace ombrix
