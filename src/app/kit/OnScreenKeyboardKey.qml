import QtQuick
import Ombrix.Runtime

// One key of the on-screen keyboard: a focusable rounded box with its label;
// Select, Enter and numpad Enter press it (Space does not: it reaches the
// keyboard and types a space).
TvFocusable {
    id: key
    property string label
    property real keyHeight: 44
    property real flex: 1
    signal pressed()

    implicitHeight: key.keyHeight
    borderRadius: 12
    defaultDecoration: false
    onSelect: key.pressed()
    Accessible.role: Accessible.Button
    Accessible.name: key.label

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: key.focused ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.18)
                           : Theme.surfaceContainerHighest
        border.width: 2
        border.color: key.focused ? Theme.tvFocusBorderColor : "transparent"
        Behavior on color { ColorAnimation { duration: 120 } }
        Text {
            anchors.fill: parent
            anchors.margins: 4
            text: key.label
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            maximumLineCount: 2
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            font.family: Theme.bodyMedium.font.family
            font.pointSize: Theme.bodyMedium.font.pointSize
            font.weight: Font.DemiBold
            color: Theme.text
        }
    }
}
