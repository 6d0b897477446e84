import QtQuick
import Ombrix.Runtime

// A small tag of a subtitle file ("FORCED", "SDH"): bold small letters on a
// box tinted with its colour at 15 %.
Rectangle {
    id: tag
    property string text
    property color tint: Theme.primary
    implicitWidth: label.implicitWidth + 10
    implicitHeight: label.implicitHeight + 4
    radius: 4
    color: Qt.rgba(tint.r, tint.g, tint.b, 0.15)
    Text {
        id: label
        anchors.centerIn: parent
        text: tag.text
        textFormat: Text.PlainText
        color: tag.tint
        font.pixelSize: 10
        font.weight: Font.Bold
    }
}
