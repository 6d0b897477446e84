#pragma once

#include <optional>

#include <QCoro/QCoroTask>

#include "base/async/clock.h"
#include "core/player/player_series_services.h"
#include "core/player/player_session.h"

namespace ombrix {

// The invitation to rate a finished film, or the last unwatched episode of a
// series, decided while the player closes: only when the backend reports the
// title as not yet rated and the invitation as never shown. The claim and
// the dialog follow after the player is gone (`showRatingPromptAfterExit`).
//
// Thread affinity: the UI thread; owned by its PlayerScreenState.
class PlayerRatingPrompt {
 public:
  static constexpr Millis kLimit{3000};

  explicit PlayerRatingPrompt(PlayerSession& state) : s_(state) {}

  // Never fails: every failure gives none.
  QCoro::Task<std::optional<RatingInvitation>> prepare();
  // The exit's step: the preparation within 3 s, then the invitation handed
  // on for after the player is gone.
  QCoro::Task<void> prepareAndSchedule();

 private:
  QCoro::Task<std::optional<RatingInvitation>> prepareUnguarded();
  PlayerSession& s_;
};

}  // namespace ombrix
