import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Domain
import Ombrix.Kit

// Playback stopped for good: black at 94 %, scrollable, the content centred
// and at most 560 px wide: the alert symbol, the title, the message, Retry
// and a way out. Narrow windows (under 600 px) get 24 px margins and a 48 px
// symbol. Announced as one live region.
Rectangle {
    id: overlay
    required property string title
    required property string message
    required property string retryLabel
    required property string exitLabel
    signal retryRequested()
    signal exitRequested()

    readonly property real sideMargin: PlayerViewRules.errorSideMargin(overlay.width)
    readonly property real symbolSize: PlayerViewRules.errorSymbolSize(overlay.width)

    color: "#F0000000"
    // Shown, it takes the keys with Retry focused.
    onVisibleChanged: if (overlay.visible) overlay.takeFocus()
    function takeFocus() {
        retryButton.forceActiveFocus()
    }
    Accessible.role: Accessible.AlertMessage
    Accessible.name: overlay.title + ". " + overlay.message

    Flickable {
        id: scroller
        anchors.fill: parent
        anchors.leftMargin: overlay.sideMargin
        anchors.rightMargin: overlay.sideMargin
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight + 48)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            objectName: "playerErrorContent"
            width: Math.min(scroller.width, 560)
            x: (scroller.width - width) / 2
            y: Math.max(24, (scroller.contentHeight - implicitHeight) / 2)
            spacing: 0

            OmbrixIcon {
                objectName: "playerErrorSymbol"
                Layout.alignment: Qt.AlignHCenter
                glyph: PlayerGlyphs.alert
                size: overlay.symbolSize
                color: Theme.error
            }
            Text {
                Layout.topMargin: 12
                Layout.fillWidth: true
                text: overlay.title
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: "white"
                font.family: Theme.titleLarge.font.family
                font.pointSize: Theme.titleLarge.font.pointSize
                font.weight: Font.Bold
            }
            Text {
                objectName: "playerErrorMessage"
                Layout.topMargin: 12
                Layout.fillWidth: true
                text: overlay.message
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                lineHeight: 1.4
                color: "#B3FFFFFF"
                font: Theme.bodyMedium.font
            }
            OmbrixFilledButton {
                id: retryButton
                objectName: "playerErrorRetry"
                Layout.topMargin: 24
                Layout.alignment: Qt.AlignHCenter
                Layout.minimumWidth: 200
                minimumHeight: 48
                glyph: PlayerGlyphs.retry
                text: overlay.retryLabel
                focus: true
                onClicked: overlay.retryRequested()
            }
            OmbrixTextButton {
                objectName: "playerErrorExit"
                Layout.topMargin: 8
                Layout.alignment: Qt.AlignHCenter
                minimumHeight: 48
                glyph: PlayerGlyphs.back
                glyphMirrored: true
                foreground: "#B3FFFFFF"
                text: overlay.exitLabel
                onClicked: overlay.exitRequested()
            }
        }
    }
}
