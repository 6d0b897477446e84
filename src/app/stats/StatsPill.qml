import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// A capsule with an optional small glyph and a label.
Rectangle {
    id: root
    property string glyph
    property string label
    property color tint: Theme.text
    implicitWidth: row.implicitWidth + 20
    implicitHeight: 30
    radius: height / 2
    color: Theme.raised
    border.color: Theme.hairline
    border.width: 1
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        OmbrixIcon {
            visible: root.glyph.length > 0
            anchors.verticalCenter: parent.verticalCenter
            glyph: root.glyph
            size: 14
            color: root.tint
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.label
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: root.tint
        }
    }
}
