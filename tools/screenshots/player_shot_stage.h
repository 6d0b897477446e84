#pragma once

#include <functional>

#include <QObject>

#include "core/player/persistent_player_presentation.h"
#include "core/player/player_screen_state.h"

namespace ombrix {

// The last step before a player shot, which the shot's scene runs once the
// view is up (`stage.open()`).
class PlayerShotStage : public QObject {
  Q_OBJECT
 public:
  std::function<void()> step;
  Q_INVOKABLE void open() {
    if (step) step();
  }
};

// Opens a player screen for `screen` in `presentation` and returns it once
// it shows.
PlayerScreenState* openShotPlayer(PersistentPlayerPresentation& presentation,
                                  const PlayerScreen& screen, const PlayerScreenServices& services);

}  // namespace ombrix
