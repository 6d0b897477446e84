import QtQuick
import QtQuick.Layouts
import Ombrix.Core

// Playback stopped for good: what happened, with Retry and a way out.
Rectangle {
    id: overlay
    required property string title
    required property string message
    required property string retryLabel
    required property string exitLabel
    signal retryRequested()
    signal exitRequested()

    color: "#E6000000"

    OmbrixIconButton {
        objectName: "playerErrorExit"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: 16
        glyph: Glyphs.arrowLeft
        label: overlay.exitLabel
        onClicked: overlay.exitRequested()
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 520)
        spacing: 16

        Text {
            Layout.fillWidth: true
            text: overlay.title
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: "white"
            font.pixelSize: 22
            font.weight: Font.DemiBold
        }
        Text {
            objectName: "playerErrorMessage"
            Layout.fillWidth: true
            text: overlay.message
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: "#DDFFFFFF"
            font.pixelSize: 15
        }
        OmbrixFilledButton {
            objectName: "playerErrorRetry"
            Layout.alignment: Qt.AlignHCenter
            text: overlay.retryLabel
            focus: true
            onClicked: overlay.retryRequested()
        }
    }
}
