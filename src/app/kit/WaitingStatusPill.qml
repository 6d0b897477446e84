import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// A capsule naming what syncs, with its icon when it has one: the colour
// at 12 % behind, 24 % around.
Rectangle {
    id: root
    property string glyph
    property string text
    property color tint: Theme.primary
    objectName: "waitingStatusPill"
    implicitWidth: row.implicitWidth + 24
    implicitHeight: row.implicitHeight + 12
    radius: height / 2
    color: Qt.rgba(root.tint.r, root.tint.g, root.tint.b, 0.12)
    border.color: Qt.rgba(root.tint.r, root.tint.g, root.tint.b, 0.24)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 8
        OmbrixIcon {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.glyph !== ""
            glyph: root.glyph
            size: 16
            color: root.tint
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            textFormat: Text.PlainText
            font.family: Theme.bodySmall.font.family
            font.pointSize: Theme.bodySmall.font.pointSize
            font.weight: Font.DemiBold
            color: Theme.text
        }
    }
}
