#include "core/player/sleep_timer_controller.h"

#include "runtime/l10n/app_localizations.h"

namespace ombrix {

std::vector<SleepTimerOption> SleepTimerOption::pickerOptions(bool isLive) {
  const AppLocalizations& l = AppLocalizations::instance();
  std::vector<SleepTimerOption> options;
  for (int minutes : {10, 15, 20, 30, 45}) {
    options.push_back({.label = l.sleepTimerMinutes(minutes), .minutes = minutes});
  }
  options.push_back({.label = l.sleepTimerHour(), .minutes = 60});
  if (!isLive) options.push_back({.label = l.sleepTimerEndOfContent(), .endOfContent = true});
  options.push_back({.label = l.sleepTimerOff(), .off = true});
  return options;
}

SleepTimerController::SleepTimerController(Clock& clock, QObject* parent)
    : QObject(parent), clock_(clock) {}

SleepTimerController::~SleepTimerController() { dispose(); }

void SleepTimerController::cancel() {
  timer_.reset();
  endTime_.reset();
  selectedSeconds_.reset();
  endOfContent_ = false;
}

void SleepTimerController::applyOption(const SleepTimerOption& option) {
  if (disposed_) return;
  const bool wasActive = isActive();
  cancel();
  if (option.off) {
    if (wasActive) emit changed();
    return;
  }
  if (option.endOfContent) {
    endOfContent_ = true;
    emit changed();
    return;
  }
  selectedSeconds_ = option.minutes * 60;
  const std::chrono::minutes length(option.minutes);
  endTime_ = clock_.now().add(length);
  timer_ = clock_.schedule(length, [this] { expire(); });
  emit changed();
}

void SleepTimerController::expire() {
  timer_.reset();
  endTime_.reset();
  selectedSeconds_.reset();
  emit changed();
  if (onExpire) onExpire();
}

bool SleepTimerController::isOptionActive(const SleepTimerOption& option) const {
  if (option.off) return !isActive();
  if (option.endOfContent) return endOfContent_;
  const int seconds = option.minutes * 60;
  return seconds > 0 && selectedSeconds_ == seconds;
}

QString SleepTimerController::label(const QString& fallback) const {
  if (!endTime_) return fallback;
  const DateTime now = clock_.now();
  if (!endTime_->isAfter(now)) return fallback;
  const int64_t left =
      std::chrono::duration_cast<std::chrono::seconds>(endTime_->difference(now)).count();
  return QStringLiteral("%1:%2")
      .arg(left / 60, 2, 10, QLatin1Char('0'))
      .arg(left % 60, 2, 10, QLatin1Char('0'));
}

void SleepTimerController::dispose() {
  if (disposed_) return;
  disposed_ = true;
  timer_.reset();
  onExpire = nullptr;
  disconnect(this, &SleepTimerController::changed, nullptr, nullptr);
}

}  // namespace ombrix
