import QtQuick
import Ombrix.Runtime
import Ombrix.Domain

// The layer above the routed pages (below dialogs) that shows the open
// player full screen or as the mini player in the bottom right corner. A
// click on the mini player brings it back; Back while it is full screen goes
// to the player's own Back chain.
Item {
    id: playerLayer
    required property PersistentPlayerPresentation presentation
    property bool reducedMotion: false
    readonly property PlayerScreenState player: playerLayer.presentation.player as PlayerScreenState
    readonly property bool minimized: playerLayer.presentation.minimized
    // The player the view shows: it stays set while the view goes, so the
    // view never sees a player that is no longer there.
    property PlayerScreenState shownPlayer: null
    onPlayerChanged: if (playerLayer.player) playerLayer.shownPlayer = playerLayer.player
    readonly property rect entryRect: playerLayer.presentation.minimized
        ? playerLayer.presentation.entryGeometry(playerLayer.width, playerLayer.height, 0)
        : Qt.rect(0, 0, playerLayer.width, playerLayer.height)

    BackStep {
        active: playerLayer.player !== null && !playerLayer.minimized
        onTriggered: playerLayer.presentation.handleBack()
    }

    // A focus scope: the player's own focus inside it has the keys as soon
    // as it opens (zapping and seeking need no Tab first).
    FocusScope {
        id: entry
        objectName: "persistentPlayerEntry"
        visible: playerLayer.player !== null
        x: playerLayer.entryRect.x
        y: playerLayer.entryRect.y
        width: playerLayer.entryRect.width
        height: playerLayer.entryRect.height
        clip: playerLayer.minimized
        focus: visible && !playerLayer.minimized

        // The full-screen player keeps pointer input from the pages below.
        MouseArea {
            anchors.fill: parent
            enabled: !playerLayer.minimized
            acceptedButtons: Qt.AllButtons
            hoverEnabled: true
        }
        // The click that restores the mini player.
        MouseArea {
            objectName: "miniPlayerRestore"
            anchors.fill: parent
            enabled: playerLayer.minimized
            cursorShape: playerLayer.minimized ? Qt.PointingHandCursor : Qt.ArrowCursor
            onClicked: playerLayer.presentation.requestRestore()
        }
        // Above the restore area: the mini player's own buttons take their
        // clicks, everything else of it lets them through.
        Loader {
            anchors.fill: parent
            focus: true
            active: playerLayer.player !== null && playerLayer.shownPlayer !== null
            sourceComponent: PlayerView {
                screen: playerLayer.shownPlayer
                minimized: playerLayer.minimized
                reducedMotion: playerLayer.reducedMotion
            }
        }
        // The mini player's frame.
        Rectangle {
            anchors.fill: parent
            visible: playerLayer.minimized
            color: "transparent"
            radius: 16
            border.color: "#33FFFFFF"
            border.width: 1
        }
        Keys.onReturnPressed: if (playerLayer.minimized) playerLayer.presentation.requestRestore()
    }
}
