#pragma once

#include <memory>

#include <QObject>

#include "app/shown_player_watch.h"
#include "runtime/platform/sleep_lock.h"

namespace ombrix {

// Keeps the screen on while video plays: one lock from the inhibitor while
// the player shown (full screen or minimised) plays a film, an episode or a
// channel. Paused, stopped, opening, in error, closing or closed, it holds
// none; the lock also ends with this object.
//
// Thread affinity: the UI thread.
class PlaybackScreenLock : public QObject {
  Q_OBJECT

 public:
  // The reason the desktop shows for the inhibition.
  static constexpr const char* kReason = "Playing video";

  PlaybackScreenLock(PersistentPlayerPresentation& presentation,
                     std::shared_ptr<SleepInhibitor> inhibitor, QObject* parent = nullptr);
  ~PlaybackScreenLock() override;

  bool holding() const { return lock_.isActive(); }
  // Whether `player` shows video that plays.
  static bool wantsLock(const PlayerSession* player);

 private:
  void update();

  ShownPlayerWatch watch_;
  std::shared_ptr<SleepInhibitor> inhibitor_;
  SleepLock lock_;
};

}  // namespace ombrix
