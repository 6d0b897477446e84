pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Downloads

// One download: its poster, title and status line (a bar while it runs),
// and cancel, retry or the play mark. A swipe towards the start asks to
// delete it; so does the Delete key. Enter plays a completed download.
ItemDelegate {
    id: tile
    required property string channelId
    required property string title
    required property string posterUrl
    required property int status
    required property string statusLine
    required property int tone
    required property real progress
    required property bool showsBar
    signal deleteRequested(string channelId)
    signal cancelRequested(string channelId)
    signal retryRequested(string channelId)
    signal playRequested(string channelId)

    readonly property bool running: tile.status === DownloadsView.Status.pending
                                    || tile.status === DownloadsView.Status.downloading
    // The horizontal offset of a swipe in progress (negative: towards the start).
    property real swipe: 0
    objectName: "download-" + tile.channelId
    focusPolicy: Qt.StrongFocus
    padding: 0
    height: 96
    Accessible.name: tile.title

    // Space; the pointer's taps are the row's own (below).
    onClicked: tile.playRequested(tile.channelId)
    Keys.onDeletePressed: tile.deleteRequested(tile.channelId)
    Keys.onReturnPressed: tile.playRequested(tile.channelId)
    Keys.onEnterPressed: tile.playRequested(tile.channelId)

    background: Rectangle {
        radius: Theme.radiusMedium
        color: Theme.danger
        visible: tile.swipe < 0
        OmbrixIcon {
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.verticalCenter: parent.verticalCenter
            glyph: Glyphs.trash2
            color: Theme.onError
        }
    }

    contentItem: Item {}

    Rectangle {
        x: tile.swipe
        width: tile.width
        height: tile.height
        radius: Theme.radiusMedium
        color: Theme.card
        border.width: tile.visualFocus || tile.activeFocus ? 2 : 0
        border.color: Theme.focusColor

        // A click anywhere on the row (its play mark included) activates it.
        TapHandler {
            gesturePolicy: TapHandler.ReleaseWithinBounds
            onTapped: tile.playRequested(tile.channelId)
        }
        DragHandler {
            target: null
            xAxis.enabled: true
            yAxis.enabled: false
            onActiveTranslationChanged: tile.swipe = Math.min(0, activeTranslation.x)
            onActiveChanged: {
                if (active) return
                if (tile.swipe < -tile.width * 0.35) tile.deleteRequested(tile.channelId)
                tile.swipe = 0
            }
        }

        Row {
            anchors.fill: parent
            anchors.margins: 12
            spacing: 12

            Rectangle {
                width: 48
                height: 72
                radius: Theme.radiusSmall
                color: Theme.surfaceContainerHigh
                clip: true
                OmbrixIcon {
                    anchors.centerIn: parent
                    glyph: Glyphs.clapperboard
                    color: Theme.mutedText
                    visible: poster.status !== Image.Ready
                }
                Image {
                    id: poster
                    anchors.fill: parent
                    visible: tile.posterUrl.length > 0
                    source: tile.posterUrl.length > 0 ? NetworkImages.source(tile.posterUrl) : ""
                    sourceSize.width: 96
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                }
            }

            Column {
                width: parent.width - 48 - trailing.width - 24
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                Text {
                    width: parent.width
                    text: tile.title
                    textFormat: Text.PlainText
                    font: Theme.titleMedium.font
                    color: Theme.text
                    maximumLineCount: 2
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                }
                OmbrixLinearProgress {
                    width: parent.width
                    visible: tile.showsBar
                    determinate: true
                    value: tile.progress
                }
                Text {
                    width: parent.width
                    text: tile.statusLine
                    textFormat: Text.PlainText
                    font: Theme.bodySmall.font
                    elide: Text.ElideRight
                    color: tile.tone === DownloadsView.Tone.success ? Theme.success
                           : tile.tone === DownloadsView.Tone.danger ? Theme.danger : Theme.mutedText
                }
            }

            Item {
                id: trailing
                width: 40
                height: parent.height
                OmbrixIconButton {
                    objectName: "downloadCancel"
                    anchors.centerIn: parent
                    visible: tile.running
                    glyph: Glyphs.x
                    label: AppLocalizations.cancel
                    onClicked: tile.cancelRequested(tile.channelId)
                }
                OmbrixIconButton {
                    objectName: "downloadRetry"
                    anchors.centerIn: parent
                    visible: tile.status === DownloadsView.Status.failed
                    glyph: Glyphs.rotateCcw
                    label: AppLocalizations.retry
                    onClicked: tile.retryRequested(tile.channelId)
                }
                OmbrixIcon {
                    objectName: "downloadPlayMark"
                    anchors.centerIn: parent
                    visible: tile.status === DownloadsView.Status.completed
                    glyph: Glyphs.play
                    color: Theme.success
                }
            }
        }
    }
}
