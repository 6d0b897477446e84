#pragma once

#include <memory>
#include <string>

#include <QCoro/QCoroTask>
#include <QMetaObject>

#include "base/async/clock.h"
#include "base/async/shared_completion.h"
#include "core/player/player_session.h"
#include "runtime/platform/app_lifecycle_tracker.h"

namespace ombrix {

// How a player screen ends and reacts while it lives: the exit sequence,
// Back inside the player, leaving (minimise or exit), the terminal error
// with its manual retry, the application's lifecycle, and dispose.
//
// Thread affinity: the UI thread; owned by its PlayerScreenState.
class PlayerLifecycle {
 public:
  static constexpr Millis kCloseTransition{260};
  static constexpr Millis kRatingPromptLimit{3000};

  explicit PlayerLifecycle(PlayerSession& state) : s_(state) {}

  // In order: progress saved, watched marks, next-episode publication, slot
  // released, engine stopped, full screen left, engine disposed, rating
  // prompt, the player removed. Later calls do nothing.
  QCoro::Task<void> exit(bool allowReviewPrompt = true, bool animate = false);
  // The end of every way out: slot released, engine stopped, full screen
  // left, engine disposed, the rating prompt when asked, the player removed.
  QCoro::Task<void> releaseAndLeave(bool ratingPrompt);
  // The player's own close request: minimises when the mini player is on
  // and no terminal error is shown; exits otherwise.
  QCoro::Task<void> leavePlayer();
  // Back inside the player: the first of terminal error (exit), the live
  // overlays, the skip offer, the controls, leaving.
  void handlePlayerBack();
  QCoro::Task<void> restoreOrientation();
  void showTerminalPlaybackError(const std::string& code);
  // Reopens the same URL with fresh recovery state; no new stream slot.
  QCoro::Task<void> retryFromTerminalPlaybackError();
  // Tells the application that a player is active, after the current frame.
  void registerPlayerActivity();
  void unregisterPlayerActivity(bool afterFrame = false);
  // Follows the presentation's changes (minimised or shown) until dispose.
  void followPresentation();
  void onPersistentPresentationChanged();
  void didChangeAppLifecycleState(AppLifecycleState state);
  void didHaveMemoryPressure();
  // The close animation's end (from the view).
  void closeTransitionFinished();
  bool closeTransitionStarted() const { return closeTransition_ != nullptr; }
  // Releases what the exit did not; never waits.
  void dispose();

 private:
  bool eligibleForRatingPrompt(bool allowed) const;
  QCoro::Task<void> runCloseTransition();

  PlayerSession& s_;
  std::shared_ptr<SharedCompletion> closeTransition_;
  std::unique_ptr<ClockTimer> closeTransitionTimer_;
  bool playerActivityRegistered_ = false;
  QMetaObject::Connection presentationSubscription_;
};

}  // namespace ombrix
