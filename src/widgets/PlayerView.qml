pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Core

// One player screen: the video, the subtitle layer, the start-up mark until
// playback starts, and the terminal error in place of the mark. The whole
// view shrinks and fades while the player closes with an animation.
Item {
    id: view
    required property PlayerScreenState screen
    required property bool minimized
    property bool reducedMotion: false

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    Item {
        id: content
        anchors.fill: parent
        transformOrigin: Item.Center

        MpvVideoItem {
            objectName: "playerVideo"
            anchors.fill: parent
            player: view.screen?.engine ?? null
        }
        PlayerSubtitleLayer {
            anchors.fill: parent
            text: view.screen?.subtitleText ?? ""
            look: view.screen.subtitleView
            sizeFactor: view.minimized ? Math.min(1, view.height / 540) : 1
        }
        PlayerStartupLogo {
            id: startupLogo
            anchors.fill: parent
            visible: !(view.screen?.terminalErrorShown ?? false) && startupLogo.reveal < 1
            playbackStarted: view.screen?.hasStartedPlayback ?? false
            reducedMotion: view.reducedMotion
        }
        PlayerErrorOverlay {
            objectName: "playerErrorOverlay"
            anchors.fill: parent
            visible: (view.screen?.terminalErrorShown ?? false) && !view.minimized
            focus: visible
            title: view.screen?.terminalErrorTitle ?? ""
            message: view.screen?.terminalErrorMessage ?? ""
            retryLabel: view.screen?.retryLabel ?? ""
            exitLabel: view.screen?.exitLabel ?? ""
            onRetryRequested: view.screen?.retry()
            onExitRequested: view.screen?.exitPlayer()
        }

        states: State {
            name: "closing"
            when: view.screen?.closeTransitionStarted ?? false
            PropertyChanges { content.scale: 0.88; content.opacity: 0 }
        }
        transitions: Transition {
            to: "closing"
            SequentialAnimation {
                ParallelAnimation {
                    NumberAnimation { property: "scale"; duration: view.reducedMotion ? 0 : 260; easing.type: Easing.Bezier; easing.bezierCurve: [0.4, 0.0, 0.2, 1.0, 1.0, 1.0] }
                    NumberAnimation { property: "opacity"; duration: view.reducedMotion ? 0 : 260; easing.type: Easing.Bezier; easing.bezierCurve: [0.4, 0.0, 0.2, 1.0, 1.0, 1.0] }
                }
                ScriptAction { script: view.screen?.closeTransitionFinished() }
            }
        }
    }

    PlayerStreamBlockedDialog {
        model: view.screen?.streamBlockedDialog ?? null
    }
    PlayerExternalUseDialog {
        model: view.screen?.externalUseDialog ?? null
    }

    // A close in progress takes every pointer event.
    MouseArea {
        anchors.fill: parent
        enabled: view.screen?.closeTransitionStarted ?? false
        acceptedButtons: Qt.AllButtons
    }
}
