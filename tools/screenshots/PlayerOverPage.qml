import QtQuick
import Ombrix.Runtime
import Ombrix.Domain
import Ombrix.Player
import Ombrix.Player

// A catalogue-like page with the player layer over it, as the application
// shell stacks them.
Item {
    id: root
    required property PersistentPlayerPresentation presentation

    Rectangle {
        anchors.fill: parent
        color: Theme.scaffoldBackground
        Column {
            x: 24
            y: 24
            spacing: 12
            Text {
                text: "Films"
                textFormat: Text.PlainText
                color: Theme.onSurface
                font.pixelSize: 28
                font.weight: Font.DemiBold
            }
            Row {
                spacing: 12
                Repeater {
                    model: 6
                    delegate: Rectangle {
                        width: 120
                        height: 180
                        radius: 12
                        color: Qt.rgba(0.2, 0.3, 0.5, 0.6)
                    }
                }
            }
        }
    }
    PersistentPlayerLayer {
        anchors.fill: parent
        presentation: root.presentation
    }
}
