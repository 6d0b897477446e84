pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Domain
import Ombrix.Kit

// The controls over the picture: the top bar (title chip, live badge,
// format and full-screen buttons), the centre controls and the bottom bar
// (seek bar, time, pills). Tab moves through every control; Up and Down
// move between the rows (Left and Right stay the player's seeking keys).
Item {
    id: layer
    required property PlayerScreenState screen
    readonly property PlayerControls controls: layer.screen.controls
    readonly property PlayerInput input: layer.screen.input
    readonly property bool centerCompact: PlayerViewRules.centerCompact(layer.width, layer.height)
    readonly property bool bottomCompact: PlayerViewRules.bottomCompact(layer.width, layer.height,
                                                                        Theme.textScale)
    // Zapping keeps Up and Down on a live channel list.
    readonly property bool rowNavigation: !layer.controls.hasLiveList

    // ---- Top bar ----
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: topBar.height + 48
        gradient: Gradient {
            GradientStop { position: 0.0; color: "#B3000000" }
            GradientStop { position: 1.0; color: "#00000000" }
        }
    }
    RowLayout {
        id: topBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        spacing: 8

        // The title chip: focusable, taken by the pointer only.
        FocusScope {
            id: titleChip
            objectName: "playerTitleChip"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.max(48, titleColumn.implicitHeight + 16)
            activeFocusOnTab: true
            KeyNavigation.down: layer.rowNavigation ? centreRow.firstControl : null
            Accessible.role: Accessible.Button
            Accessible.name: AppLocalizations.goBack
            PlayerControlSurface {
                anchors.fill: parent
                focused: titleChip.activeFocus
                borderRadius: 16
            }
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 14
                spacing: 10
                OmbrixIcon {
                    glyph: PlayerGlyphs.back
                    mirrored: true
                    size: 20
                    color: titleChip.activeFocus ? "black" : "white"
                }
                ColumnLayout {
                    id: titleColumn
                    Layout.fillWidth: true
                    spacing: 2
                    Text {
                        objectName: "playerTitle"
                        Layout.fillWidth: true
                        text: layer.controls.title
                        textFormat: Text.PlainText
                        color: titleChip.activeFocus ? "black" : "white"
                        font.pixelSize: 16
                        font.weight: Font.DemiBold
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                    Text {
                        Layout.fillWidth: true
                        visible: layer.controls.mediaInfoLine.length > 0
                        text: layer.controls.mediaInfoLine
                        textFormat: Text.PlainText
                        color: titleChip.activeFocus ? "#99000000" : "#B3FFFFFF"
                        font.pixelSize: 12
                        maximumLineCount: 1
                        elide: Text.ElideRight
                    }
                }
            }
            MouseArea {
                anchors.fill: parent
                onClicked: layer.controls.leavePlayer()
            }
        }
        Rectangle {
            visible: layer.controls.isLive
            Accessible.name: AppLocalizations.liveBroadcast
            Layout.preferredHeight: 24
            Layout.preferredWidth: liveRow.implicitWidth + 16
            radius: 6
            color: Theme.danger
            Row {
                id: liveRow
                anchors.centerIn: parent
                spacing: 6
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 6
                    height: 6
                    radius: 3
                    color: "white"
                }
                Text {
                    text: AppLocalizations.live.toUpperCase()
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: 11
                    font.weight: Font.Bold
                }
            }
        }
        Item {
            Layout.preferredWidth: 48
            Layout.preferredHeight: 48
            PlayerControlButton {
                id: formatButton
                objectName: "playerFormatButton"
                anchors.centerIn: parent
                input: layer.input
                diameter: 36
                glyphSize: 18
                glyph: PlayerGlyphs.format
                label: layer.controls.formatTooltip
                KeyNavigation.down: layer.rowNavigation ? centreRow.firstControl : null
                onActivated: layer.controls.cycleVideoScaleMode()
            }
        }
        Item {
            Layout.preferredWidth: 48
            Layout.preferredHeight: 48
            PlayerControlButton {
                id: fullscreenButton
                objectName: "playerFullscreenButton"
                anchors.centerIn: parent
                input: layer.input
                diameter: 36
                glyphSize: 18
                glyph: layer.controls.fullscreen ? PlayerGlyphs.exitFullscreen : PlayerGlyphs.enterFullscreen
                label: layer.controls.fullscreenTooltip
                KeyNavigation.down: layer.rowNavigation ? centreRow.firstControl : null
                onActivated: layer.controls.requestToggleFullscreen()
            }
        }
    }

    // ---- Centre controls (left to right in every locale) ----
    Row {
        id: centreRow
        readonly property Item firstControl: rewindButton.visible ? rewindButton : playButton
        readonly property real size: layer.centerCompact ? 48 : 56
        anchors.centerIn: parent
        spacing: layer.centerCompact ? 20 : 32
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true

        PlayerControlButton {
            id: rewindButton
            objectName: "playerRewind"
            anchors.verticalCenter: parent.verticalCenter
            visible: layer.controls.showSeekButtons
            input: layer.input
            diameter: centreRow.size
            glyphSize: 22
            glyph: PlayerGlyphs.rewind10
            overlayText: "10"
            label: AppLocalizations.backward10Seconds
            KeyNavigation.up: layer.rowNavigation ? titleChip : null
            KeyNavigation.down: layer.rowNavigation ? bottomBar.firstControl : null
            onActivated: layer.input.seekBackward10()
        }
        PlayerControlButton {
            id: playButton
            objectName: "playerPlayPause"
            anchors.verticalCenter: parent.verticalCenter
            input: layer.input
            diameter: centreRow.size
            glyphSize: layer.centerCompact ? 22 : 26
            symbol: layer.controls.playbackRunning ? 2 : 1
            label: layer.controls.playPauseLabel
            KeyNavigation.up: layer.rowNavigation ? titleChip : null
            KeyNavigation.down: layer.rowNavigation ? bottomBar.firstControl : null
            onActivated: layer.input.playPausePressed()
        }
        PlayerControlButton {
            objectName: "playerForward"
            anchors.verticalCenter: parent.verticalCenter
            visible: layer.controls.showSeekButtons
            input: layer.input
            diameter: centreRow.size
            glyphSize: 22
            glyph: PlayerGlyphs.forward10
            overlayText: "10"
            label: AppLocalizations.forward10Seconds
            KeyNavigation.up: layer.rowNavigation ? titleChip : null
            KeyNavigation.down: layer.rowNavigation ? bottomBar.firstControl : null
            onActivated: layer.input.seekForward10()
        }
        PlayerControlButton {
            objectName: "playerSkipSegment"
            anchors.verticalCenter: parent.verticalCenter
            visible: layer.screen.skipSegments?.buttonShown ?? false
            input: layer.input
            circular: false
            showLabel: true
            glyphSize: 18
            glyph: PlayerGlyphs.nextEpisode
            label: layer.screen.skipSegments?.label ?? ""
            KeyNavigation.up: layer.rowNavigation ? titleChip : null
            KeyNavigation.down: layer.rowNavigation ? bottomBar.firstControl : null
            onActivated: layer.screen.skipSegments?.skip()
        }
    }

    // The subtitle line follows the bottom bar's reach above the bottom edge.
    Binding {
        target: layer.controls
        property: "bottomBarExtent"
        value: bottomBar.height + bottomBar.anchors.bottomMargin
    }
    Binding {
        target: layer.controls
        property: "playerHeight"
        value: layer.height
    }

    // ---- Bottom bar ----
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: bottomBar.height + 64
        gradient: Gradient {
            GradientStop { position: 0.0; color: "#00000000" }
            GradientStop { position: 1.0; color: "#CC000000" }
        }
    }
    ColumnLayout {
        id: bottomBar
        readonly property Item firstControl: seekBar.visible ? seekBar : restartPill
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        spacing: 8

        PlayerSeekBar {
            id: seekBar
            objectName: "playerSeekBar"
            Layout.fillWidth: true
            visible: layer.controls.showSeekBar
            controls: layer.controls
            input: layer.input
            KeyNavigation.up: layer.rowNavigation ? centreRow.firstControl : null
            KeyNavigation.down: layer.rowNavigation ? restartPill : null
        }
        PlayerLiveEpgSeekBar {
            objectName: "playerLiveEpgSeekBar"
            Layout.fillWidth: true
            visible: layer.screen.timeshift?.seekBarShown ?? false
            timeshift: layer.screen.timeshift
        }
        Text {
            visible: layer.controls.showTimeText && layer.bottomCompact && !layer.controls.isLive
            text: layer.controls.timeText
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 13
            font.family: PlayerViewRules.tabularFamily
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Text {
                objectName: "playerTimeText"
                visible: layer.controls.showTimeText && (!layer.bottomCompact || layer.controls.isLive)
                text: layer.controls.timeText
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 13
                font.family: PlayerViewRules.tabularFamily
                Layout.rightMargin: 8
            }
            PlayerControlButton {
                id: restartPill
                objectName: "playerRestartPill"
                visible: layer.controls.showRestartPill
                input: layer.input
                circular: false
                showLabel: !layer.bottomCompact
                glyphSize: 16
                glyph: PlayerGlyphs.restart
                label: AppLocalizations.restartFromBeginning
                KeyNavigation.up: layer.rowNavigation ? (seekBar.visible ? seekBar : centreRow.firstControl) : null
                onActivated: layer.input.restartPressed()
            }
            PlayerControlButton {
                objectName: "playerNextEpisodePill"
                visible: layer.controls.showNextEpisodePill
                input: layer.input
                circular: false
                showLabel: !layer.bottomCompact
                glyphSize: 16
                glyph: PlayerGlyphs.nextEpisode
                label: AppLocalizations.nextEpisode
                KeyNavigation.up: layer.rowNavigation ? (seekBar.visible ? seekBar : centreRow.firstControl) : null
                onActivated: layer.screen.playNextEpisode()
            }
            PlayerControlButton {
                objectName: "playerBackToLivePill"
                visible: layer.controls.showBackToLivePill
                input: layer.input
                circular: false
                showLabel: !layer.bottomCompact
                glyphSize: 16
                glyph: PlayerGlyphs.backToLive
                label: AppLocalizations.backToLive
                onActivated: layer.screen.returnToLive()
            }
            Item { Layout.fillWidth: true }
            PlayerControlButton {
                objectName: "playerOptionsPill"
                input: layer.input
                circular: false
                showLabel: !layer.bottomCompact
                glyphSize: 16
                glyph: PlayerGlyphs.settings
                label: AppLocalizations.playerOptions
                KeyNavigation.up: layer.rowNavigation ? (seekBar.visible ? seekBar : centreRow.firstControl) : null
                onActivated: layer.controls.openPlayerOptions()
            }
            PlayerControlButton {
                objectName: "playerAudioSubtitlesPill"
                input: layer.input
                circular: false
                showLabel: !layer.bottomCompact
                glyphSize: 16
                glyph: PlayerGlyphs.subtitles
                label: AppLocalizations.audioAndSubtitles
                KeyNavigation.up: layer.rowNavigation ? (seekBar.visible ? seekBar : centreRow.firstControl) : null
                onActivated: layer.screen.openAudioAndSubtitles()
            }
            PlayerControlButton {
                objectName: "playerChannelsPill"
                visible: layer.controls.showChannelsPill
                input: layer.input
                circular: false
                showLabel: !layer.bottomCompact
                glyphSize: 16
                glyph: PlayerGlyphs.channels
                label: AppLocalizations.playerChannels
                onActivated: layer.screen.toggleSwipeChannelRow()
            }
        }
    }
}
