#pragma once

#include <QByteArray>
#include <QQmlEngine>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include "core/player/persistent_player_presentation.h"
#include "core/player/player_screen_state.h"
#include "support/player_screen_open.h"
#include "support/quick_scene.h"
#include "support/test_support.h"

namespace ombrix::test {

// A scene of the player layer alone, with the application's back keys; load
// it with QuickScene at `playerLayerSceneUrl()` and a "presentation".
inline constexpr const char* kPlayerLayerScene = R"(
import QtQuick
import Ombrix.Runtime
import Ombrix.Domain
import Ombrix.Player
Item {
    id: root
    required property PersistentPlayerPresentation presentation
    TVBackHandler {}
    PersistentPlayerLayer {
        anchors.fill: parent
        presentation: root.presentation
    }
}
)";

// Where the scene's text resolves its imports (beside the screens).
inline QUrl playerLayerSceneUrl() {
  return QUrl::fromLocalFile(
      QStringLiteral(OMBRIX_SOURCE_DIR "/tests/support/PlayerUnderTest.qml"));
}

// The player layer scene over `presentation` in a `width` × `height` window.
class PlayerLayerScene : public QuickScene {
 public:
  PlayerLayerScene(QQmlEngine& engine, PersistentPlayerPresentation& presentation, int width = 1280,
                   int height = 720)
      : QuickScene(engine, QByteArray(kPlayerLayerScene), playerLayerSceneUrl(), width, height,
                   QVariantMap{{"presentation", QVariant::fromValue(&presentation)}}) {}
};

}  // namespace ombrix::test
