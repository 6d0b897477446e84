pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Core

// One player screen: the video, the subtitle layer, the start-up mark until
// playback starts, and the terminal error in place of the mark. The whole
// view shrinks and fades while the player closes with an animation.
Item {
    id: view
    required property PlayerScreenState state
    required property bool minimized
    readonly property bool reducedMotion: StartupGate.reducedMotion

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
            player: view.state.engine
        }
        PlayerSubtitleLayer {
            anchors.fill: parent
            text: view.state.subtitleText
            look: view.state.subtitleView
        }
        PlayerStartupLogo {
            anchors.fill: parent
            visible: !view.state.terminalErrorShown && reveal < 1
            playbackStarted: view.state.hasStartedPlayback
        }
        PlayerErrorOverlay {
            objectName: "playerErrorOverlay"
            anchors.fill: parent
            visible: view.state.terminalErrorShown && !view.minimized
            focus: visible
            title: view.state.terminalErrorTitle
            message: view.state.terminalErrorMessage
            retryLabel: view.state.retryLabel
            exitLabel: view.state.exitLabel
            onRetryRequested: view.state.retry()
            onExitRequested: view.state.exitPlayer()
        }

        states: State {
            name: "closing"
            when: view.state.closeTransitionStarted
            PropertyChanges { content.scale: 0.88; content.opacity: 0 }
        }
        transitions: Transition {
            to: "closing"
            SequentialAnimation {
                ParallelAnimation {
                    NumberAnimation { property: "scale"; duration: view.reducedMotion ? 0 : 260; easing.type: Easing.Bezier; easing.bezierCurve: [0.4, 0.0, 0.2, 1.0, 1.0, 1.0] }
                    NumberAnimation { property: "opacity"; duration: view.reducedMotion ? 0 : 260; easing.type: Easing.Bezier; easing.bezierCurve: [0.4, 0.0, 0.2, 1.0, 1.0, 1.0] }
                }
                ScriptAction { script: view.state.closeTransitionFinished() }
            }
        }
    }

    // A close in progress takes every pointer event.
    MouseArea {
        anchors.fill: parent
        enabled: view.state.closeTransitionStarted
        acceptedButtons: Qt.AllButtons
    }
}
