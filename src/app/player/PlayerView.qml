pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Domain
import Ombrix.Kit

// One player screen. Full size it stacks its layers bottom to top in the
// order of PlayerControls' layer slots (`z: PlayerControls.<Layer>`): the
// video in its scale mode, the subtitle line, the start-up mark, the
// buffering ring, the controls, the arrow-seek display, the volume slider,
// the double-click badge, the terminal error, the panel shade and the side
// panel. A facet that adds a layer puts its view here with its slot's z.
// Keys go to the player's key table; a click toggles the controls, a double
// click seeks, a pointer move shows the controls and the pointer. As the
// mini player it shows only the video, a close button and play/pause. The
// whole view shrinks and fades while the player closes with an animation.
FocusScope {
    id: view
    required property PlayerScreenState screen
    required property bool minimized
    property bool reducedMotion: false
    readonly property PlayerControls controls: view.screen.controls
    readonly property PlayerInput input: view.screen.input
    readonly property bool motionReduced: view.reducedMotion || view.controls.reducedMotion

    focus: true
    Keys.onPressed: (event) => {
        if (!view.minimized)
            event.accepted = view.input.handleKeyPress(event.key, event.isAutoRepeat)
    }

    // The keys go back to the player's own focus once a layer above lets
    // them go, or to the error view while it shows.
    function takeBackFocus() {
        if (errorOverlay.visible)
            errorOverlay.takeFocus()
        else
            rootFocus.forceActiveFocus()
    }

    Binding {
        target: view.controls
        property: "window"
        value: view.Window.window
    }
    // The player's own focus, taken back when the controls or a panel go.
    Item {
        id: rootFocus
        objectName: "playerRootFocus"
        focus: true
    }

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    Item {
        id: content
        anchors.fill: parent
        transformOrigin: Item.Center

        // ---- Video, scaled about its centre and clipped ----
        Item {
            id: videoArea
            z: PlayerControls.Video
            anchors.fill: parent
            clip: true
            readonly property point factors: view.minimized
                ? Qt.point(1, 1)
                : PlayerViewRules.videoScale(view.controls.scaleMode, videoArea.width, videoArea.height,
                                             view.screen.videoWidth, view.screen.videoHeight)
            MpvVideoItem {
                objectName: "playerVideo"
                anchors.fill: parent
                player: view.screen?.engine ?? null
                transform: Scale {
                    origin.x: videoArea.width / 2
                    origin.y: videoArea.height / 2
                    xScale: videoArea.factors.x
                    yScale: videoArea.factors.y
                    Behavior on xScale { NumberAnimation { duration: view.motionReduced ? 0 : 200; easing.type: Easing.OutCubic } }
                    Behavior on yScale { NumberAnimation { duration: view.motionReduced ? 0 : 200; easing.type: Easing.OutCubic } }
                }
            }
        }
        PlayerSubtitleLayer {
            z: PlayerControls.Video + 1
            anchors.fill: parent
            text: view.screen?.subtitleText ?? ""
            look: view.screen.subtitleView
            sizeFactor: view.minimized ? Math.min(1, view.height / 540) : 1
            lift: view.controls.subtitleLift
        }
        PlayerStartupLogo {
            id: startupLogo
            z: PlayerControls.StartupLogo
            anchors.fill: parent
            visible: !(view.screen?.terminalErrorShown ?? false) && startupLogo.reveal < 1
            playbackStarted: view.screen?.hasStartedPlayback ?? false
            reducedMotion: view.motionReduced
        }
        PauseInfoOverlay {
            objectName: "playerPauseInfo"
            z: PlayerControls.PauseInformation
            anchors.fill: parent
            model: view.screen.pauseInfo
            reducedMotion: view.motionReduced
            visible: view.screen.pauseInfo.shown && !view.minimized
        }
        OmbrixCircularProgress {
            z: PlayerControls.Buffering
            anchors.centerIn: parent
            objectName: "playerBuffering"
            visible: view.screen.bufferingShown && !view.minimized
            color: "white"
        }

        // ---- Pointer: clicks, double clicks, the mouse's back button ----
        MouseArea {
            id: tapArea
            objectName: "playerTapArea"
            z: PlayerControls.Controls - 1
            anchors.fill: parent
            enabled: !view.minimized
            acceptedButtons: Qt.LeftButton | Qt.BackButton
            onClicked: (mouse) => {
                if (mouse.button === Qt.BackButton)
                    view.input.handleKeyPress(Qt.Key_Back, false)
                else
                    view.input.pointerTap()
            }
            onDoubleClicked: (mouse) => {
                if (mouse.button === Qt.LeftButton)
                    view.input.pointerDoubleTap(mouse.x, tapArea.width)
            }
        }

        PlayerControlsLayer {
            id: controlsLayer
            objectName: "playerControls"
            z: PlayerControls.Controls
            anchors.fill: parent
            screen: view.screen
            visible: view.controls.layerShown && !view.minimized
            onVisibleChanged: if (!visible && !view.minimized) view.takeBackFocus()
        }
        PlayerNextEpisodePopup {
            objectName: "playerNextEpisodePopup"
            z: PlayerControls.NextEpisodePopup
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 100
            model: view.screen.nextEpisodePopup
            input: view.input
            backdrop: videoArea
            visible: (view.screen.nextEpisodePopup?.visible ?? false) && !view.minimized
        }
        PlayerSkipSegmentPill {
            objectName: "playerSkipSegmentPill"
            z: PlayerControls.SkipSegment
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 100
            model: view.screen.skipSegments
            backdrop: videoArea
            visible: (view.screen.skipSegments?.pillShown ?? false) && !view.minimized
        }
        OpenSubtitlesSheet {
            z: PlayerControls.SubtitleSheet
            model: view.minimized ? null : view.screen?.tracks.subtitleSheet ?? null
            input: view.input
        }
        PlayerAddonStreamSheet {
            z: PlayerControls.SubtitleSheet
            streams: view.minimized ? null : view.screen?.addonStreams ?? null
            input: view.input
        }
        PlayerArrowSeekHud {
            objectName: "playerArrowSeekHud"
            z: PlayerControls.ArrowSeek
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            visible: view.input.arrowSeekHudShown && !view.minimized
            input: view.input
        }
        PlayerDesktopVolumeSlider {
            objectName: "playerVolumeSlider"
            z: PlayerControls.VolumeSlider
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            visible: view.controls.volumeSliderShown && !view.minimized
            input: view.input
        }
        PlayerLiveChannelOverlays {
            objectName: "playerLiveChannelOverlays"
            z: PlayerControls.ChannelList
            anchors.fill: parent
            visible: view.controls.hasLiveList && !view.minimized
            overlays: view.screen.channelOverlays
            reducedMotion: view.motionReduced
            onClosed: if (!view.minimized) view.takeBackFocus()
        }
        SeekFeedbackOverlay {
            id: seekFeedback
            objectName: "playerSeekFeedback"
            z: PlayerControls.SeekFeedback
            visible: view.input.seekFeedbackSeconds !== 0 && !view.minimized
            seconds: view.input.seekFeedbackSeconds
            text: view.input.seekFeedbackText
            label: view.input.seekFeedbackLabel
            reducedMotion: view.motionReduced
            anchors.verticalCenter: parent.verticalCenter
            // Horizontal alignment 0.62 (forward) or -0.62 (backward).
            x: ((view.input.seekFeedbackSeconds > 0 ? 0.62 : -0.62) + 1) / 2 * (parent.width - width)
        }
        PlayerStatisticsOverlay {
            objectName: "playerStatistics"
            z: PlayerControls.Statistics
            visible: view.screen.statistics.shown && !view.minimized
            model: view.screen.statistics
            backdrop: videoArea
            maximumHeight: content.height * 0.7
        }
        PlayerErrorOverlay {
            id: errorOverlay
            objectName: "playerErrorOverlay"
            z: PlayerControls.TerminalError
            anchors.fill: parent
            visible: (view.screen?.terminalErrorShown ?? false) && !view.minimized
            onVisibleChanged: if (!visible && !view.minimized) view.takeBackFocus()
            title: view.screen?.terminalErrorTitle ?? ""
            message: view.screen?.terminalErrorMessage ?? ""
            retryLabel: view.screen?.retryLabel ?? ""
            exitLabel: view.screen?.exitLabel ?? ""
            onRetryRequested: view.screen?.retry()
            onExitRequested: view.screen?.exitPlayer()
        }
        // The shade behind open panels lets the pointer through.
        Rectangle {
            objectName: "player-panel-scrim"
            z: PlayerControls.PanelShade
            anchors.fill: parent
            visible: view.controls.openPanelCount > 0 && !view.minimized
            color: "#66000000"
        }
        PlayerPanel {
            z: PlayerControls.Panel
            anchors.fill: parent
            panels: view.screen.panels
            input: view.input
            onVisibleChanged: if (!visible && !view.minimized) view.takeBackFocus()
        }

        // ---- The mini player's buttons ----
        OmbrixIconButton {
            objectName: "miniPlayerClose"
            z: PlayerControls.Panel + 1
            visible: view.minimized
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 4
            glyph: PlayerGlyphs.close
            label: AppLocalizations.close
            onClicked: view.screen.closePlayer()
        }
        OmbrixIconButton {
            objectName: "miniPlayerPlayPause"
            z: PlayerControls.Panel + 1
            visible: view.minimized
            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottomMargin: 4
            glyph: view.controls.playbackRunning ? PlayerGlyphs.pause : PlayerGlyphs.play
            label: view.controls.playPauseLabel
            onClicked: view.input.playPausePressed()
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
                    NumberAnimation { property: "scale"; duration: view.motionReduced ? 0 : 260; easing.type: Easing.Bezier; easing.bezierCurve: [0.4, 0.0, 0.2, 1.0, 1.0, 1.0] }
                    NumberAnimation { property: "opacity"; duration: view.motionReduced ? 0 : 260; easing.type: Easing.Bezier; easing.bezierCurve: [0.4, 0.0, 0.2, 1.0, 1.0, 1.0] }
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

    // Pointer movement shows the controls; a hidden pointer is invisible.
    // Hover updates the scene sends for a pointer at rest are no movement.
    HoverHandler {
        id: hover
        property point last: Qt.point(-1, -1)
        enabled: !view.minimized
        cursorShape: view.controls.cursorVisible ? Qt.ArrowCursor : Qt.BlankCursor
        onPointChanged: {
            const at = hover.point.scenePosition
            if (at.x === hover.last.x && at.y === hover.last.y)
                return
            hover.last = at
            view.input.pointerMoved()
        }
    }

    // A close in progress takes every pointer event.
    MouseArea {
        anchors.fill: parent
        enabled: view.screen?.closeTransitionStarted ?? false
        acceptedButtons: Qt.AllButtons
    }
}
