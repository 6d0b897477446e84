import QtQuick
import Ombrix.Runtime
import Ombrix.Domain

// The band at the bottom of the player after arrow-key seeks: a thin track
// with the played part and a dot, and the position and duration below.
// Pointers pass through; assistive technologies skip it.
Item {
    id: hud
    required property PlayerInput input
    readonly property real progress: hud.input.arrowSeekProgress

    implicitHeight: 96
    Accessible.ignored: true
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: "#00000000" }
            GradientStop { position: 1.0; color: "#B3000000" }
        }
    }
    Column {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 24
        spacing: 8
        Item {
            id: track
            width: parent.width
            height: 10
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                height: 4
                radius: 2
                color: "#40FFFFFF"
            }
            Rectangle {
                objectName: "playerArrowSeekProgress"
                anchors.verticalCenter: parent.verticalCenter
                width: hud.progress * track.width
                height: 4
                radius: 2
                color: Theme.primary
            }
            Rectangle {
                x: PlayerViewRules.arrowSeekDotX(hud.progress, track.width)
                width: 10
                height: 10
                radius: 5
                color: Theme.primary
            }
        }
        Text {
            objectName: "playerArrowSeekTime"
            text: hud.input.arrowSeekTimeText
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 14
            font.weight: Font.DemiBold
            font.family: PlayerViewRules.tabularFamily
        }
    }
}
