/*
 * Opens a player screen from blocking code and returns its state object. A detached coroutine
 * awaits the presentation's opening and then sets a flag, while the function pumps the event loop
 * until it sees that flag. The wait has no time limit.
 */
#include "player_shot_stage.h"

#include <QCoreApplication>
#include <QQmlEngine>

#include "base/async/async.h"

namespace ombrix {

PlayerScreenState* openShotPlayer(PersistentPlayerPresentation& presentation,
                                  const PlayerScreen& screen,
                                  const PlayerScreenServices& services) {
  // The coroutine writes to this local by reference, which holds because the function doesn't
  // return before it is set.
  bool shown = false;
  detach(
      [](PersistentPlayerPresentation& p, PlayerScreen screen, PlayerScreenServices services,
         bool& shown) -> QCoro::Task<void> {
        auto opening = p.open([screen, services]() -> std::unique_ptr<QObject> {
          auto state = std::make_unique<PlayerScreenState>(screen, services);
          // The unique_ptr owns the state, so the QML engine must not delete it when it is handed
          // to a scene.
          QQmlEngine::setObjectOwnership(state.get(), QQmlEngine::CppOwnership);
          state->start();
          return state;
        });
        co_await std::move(opening);
        shown = true;
      }(presentation, screen, services, shown),
      "screenshots");
  while (!shown)  // NOLINT(bugprone-infinite-loop)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return qobject_cast<PlayerScreenState*>(presentation.player());
}

}  // namespace ombrix
