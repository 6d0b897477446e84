#pragma once

#include <QString>
#include <QUrl>

namespace ombrix::test {

// A scene of the player layer alone, with the application's back keys; load
// it with QuickScene at `playerLayerSceneUrl()` and a "presentation".
inline constexpr const char* kPlayerLayerScene = R"(
import QtQuick
import Ombrix.Core
import "../widgets"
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
  return QUrl::fromLocalFile(QStringLiteral(OMBRIX_SOURCE_DIR "/src/screens/PlayerUnderTest.qml"));
}

}  // namespace ombrix::test
