#pragma once

#include <memory>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include "base/async/clock.h"
#include "core/player/player_session.h"

namespace ombrix {

// The next-episode popup and auto-play: once playback passes the percentage
// chosen in the settings ("next_episode_trigger_percent", 0 = never) a popup
// counts down from 10 and the next episode starts at 0; "Play Now" starts it
// at once, "Cancel" keeps the popup away for this content. The end of the
// content always moves on. The countdown runs on the screen's clock and
// stands still while the episode browser is open.
//
// Thread affinity: the UI thread; owned by its PlayerScreenState (a child).
class NextEpisodePopupModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Part of a player screen")
  Q_PROPERTY(bool visible READ visible NOTIFY changed)
  Q_PROPERTY(int countdown READ countdown NOTIFY changed)
  Q_PROPERTY(QString playingInText READ playingInText NOTIFY changed)
  Q_PROPERTY(QString badgeText READ badgeText NOTIFY changed)

 public:
  static constexpr int kCountdownSeconds = 10;
  static constexpr Millis kTick{1000};
  static constexpr int64_t kMinimumDurationSeconds = 30;

  explicit NextEpisodePopupModel(PlayerSession& state);
  ~NextEpisodePopupModel() override;

  // Reads the stored percent once (at start).
  void loadTriggerPercent();
  void setTriggerPercent(int percent) { triggerPercent_ = percent; }
  int triggerPercent() const { return triggerPercent_; }

  // Every tick of on-demand playback.
  void checkAutoPlayNext();
  // Opens the popup (also when the outro begins).
  void trigger();
  Q_INVOKABLE void cancel();
  Q_INVOKABLE void playNow();

  // Shown for the current content: opened, not cancelled, a next episode.
  bool visible() const;
  bool opened() const { return shown_; }
  bool cancelled() const { return cancelled_; }
  int countdown() const { return countdown_; }
  bool countdownRunning() const { return timer_ != nullptr; }
  QString playingInText() const;
  QString badgeText() const;

  void cancelTimer() { timer_.reset(); }
  // New content: closed, not cancelled, 10 s.
  void reset();

 signals:
  void changed();

 private:
  void onTick();

  PlayerSession& s_;
  bool shown_ = false;
  std::unique_ptr<ClockTimer> timer_;
  int countdown_ = 5;
  bool cancelled_ = false;
  int triggerPercent_ = 0;
};

}  // namespace ombrix
