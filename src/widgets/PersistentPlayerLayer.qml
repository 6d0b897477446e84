pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Core

// The layer above the routed pages (below dialogs) that shows the open
// player full screen or as the mini player in the bottom right corner. A
// click on the mini player brings it back; Back while it is full screen goes
// to the player's own Back chain.
Item {
    id: layer
    required property PersistentPlayerPresentation presentation
    readonly property PlayerScreenState player: layer.presentation.player as PlayerScreenState
    readonly property bool minimized: layer.presentation.minimized
    readonly property rect entryRect: layer.presentation.minimized
        ? layer.presentation.entryGeometry(layer.width, layer.height, 0)
        : Qt.rect(0, 0, layer.width, layer.height)

    BackStep {
        active: layer.player !== null && !layer.minimized
        onTriggered: layer.presentation.handleBack()
    }

    Item {
        id: entry
        objectName: "persistentPlayerEntry"
        visible: layer.player !== null
        x: layer.entryRect.x
        y: layer.entryRect.y
        width: layer.entryRect.width
        height: layer.entryRect.height
        clip: layer.minimized
        focus: visible && !layer.minimized

        // The full-screen player keeps pointer input from the pages below.
        MouseArea {
            anchors.fill: parent
            enabled: !layer.minimized
            acceptedButtons: Qt.AllButtons
            hoverEnabled: true
        }
        Loader {
            anchors.fill: parent
            active: layer.player !== null
            sourceComponent: PlayerView {
                state: layer.player
                minimized: layer.minimized
            }
        }
        // The mini player's frame and the click that restores it.
        Rectangle {
            anchors.fill: parent
            visible: layer.minimized
            color: "transparent"
            radius: 16
            border.color: "#33FFFFFF"
            border.width: 1
        }
        MouseArea {
            objectName: "miniPlayerRestore"
            anchors.fill: parent
            enabled: layer.minimized
            cursorShape: layer.minimized ? Qt.PointingHandCursor : Qt.ArrowCursor
            onClicked: layer.presentation.requestRestore()
        }
        Keys.onReturnPressed: if (layer.minimized) layer.presentation.requestRestore()
    }
}
