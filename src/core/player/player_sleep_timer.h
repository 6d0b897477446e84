#pragma once

#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>

#include "base/async/clock.h"
#include "core/player/player_choice_rows.h"
#include "core/player/player_session.h"
#include "core/player/sleep_timer_controller.h"

namespace ombrix {

// The player's sleep timer: its entry in the options panel (with the time
// left), the picker panel, the stop at the end of a film or episode and the
// good-night stop when a countdown fires. The timer ends with the player.
//
// Thread affinity: the UI thread; owned by its PlayerScreenState (a child).
class PlayerSleepTimer : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Part of a player screen")
  // The picker's rows while it is open (icon: Off, EndOfContent or Clock).
  Q_PROPERTY(ombrix::PlayerChoiceRowsModel* rows READ rows CONSTANT)
  Q_PROPERTY(int initialFocusRow READ initialFocusRow NOTIFY pickerChanged)

 public:
  static constexpr Millis kGoodNightDuration{5000};

  explicit PlayerSleepTimer(PlayerSession& state);
  ~PlayerSleepTimer() override;

  const SleepTimerController& controller() const { return controller_; }
  // The timer stops playback at the end of the film or episode.
  bool endOfContentMode() const { return controller_.endOfContentMode(); }
  PlayerChoiceRowsModel* rows() const { return rows_; }
  int initialFocusRow() const { return initialFocusRow_; }
  const std::vector<SleepTimerOption>& pickerOptions() const { return options_; }

  QCoro::Task<void> showSleepTimerPicker();
  // Closes the picker and applies the option of a row.
  Q_INVOKABLE void choose(int row);
  // Applies an option without the picker.
  void applyOption(const SleepTimerOption& option) { controller_.applyOption(option); }
  // Every progress tick of films and episodes.
  void checkEndOfContent();

 signals:
  void pickerChanged();

 private:
  void onExpire();

  PlayerSession& s_;
  SleepTimerController controller_;
  PlayerChoiceRowsModel* rows_;  // child
  std::vector<SleepTimerOption> options_;
  int initialFocusRow_ = 0;
};

}  // namespace ombrix
