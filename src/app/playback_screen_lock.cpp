/*
 * Decides anew from the shown player, at construction and on each change the watch reports,
 * whether a lock is due.
 */
#include "app/playback_screen_lock.h"

#include <utility>

namespace ombrix {

PlaybackScreenLock::PlaybackScreenLock(PersistentPlayerPresentation& presentation,
                                       std::shared_ptr<SleepInhibitor> inhibitor, QObject* parent)
    : QObject(parent), watch_(presentation), inhibitor_(std::move(inhibitor)) {
  connect(&watch_, &ShownPlayerWatch::changed, this, &PlaybackScreenLock::update);
  // Covers a player that is already playing, without waiting for a signal.
  update();
}

PlaybackScreenLock::~PlaybackScreenLock() = default;

bool PlaybackScreenLock::wantsLock(const PlayerSession* player) {
  return player && player->alive() && player->isPlaying() && !player->terminalErrorShown();
}

void PlaybackScreenLock::update() {
  const bool wanted = wantsLock(watch_.player());
  // Repeated changes during playback keep the same lock; if acquiring gave an inactive one, the
  // next change tries again.
  if (wanted == lock_.isActive()) return;
  if (wanted) {
    lock_ = inhibitor_->acquire(QString::fromLatin1(kReason));
  } else {
    lock_.release();
  }
}

}  // namespace ombrix
