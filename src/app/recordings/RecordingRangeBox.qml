import QtQuick
import Ombrix.Runtime

// The effective time range of a recording in a framed box.
Rectangle {
    id: root
    property string text
    implicitHeight: label.implicitHeight + 20
    radius: Theme.radiusSmall
    color: "transparent"
    border.width: 1
    border.color: Theme.outlineVariant
    Text {
        id: label
        objectName: "recordingRange"
        anchors.fill: parent
        anchors.margins: 10
        verticalAlignment: Text.AlignVCenter
        text: root.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Theme.bodyMedium.font
        color: Theme.text
    }
}
