import QtQuick
import Ombrix.Core

// A profile's tile: the first letter of its name (`initial`) on a tint
// lightened towards white (rose for a kids profile), square with rounded
// corners. The avatar picture itself comes with the profile screens.
Rectangle {
    id: root
    property string initial
    property bool kids: false
    property real size: 30
    property real cornerRadius: root.size / 2
    readonly property color base: root.kids ? "#E8608A" : Theme.primary

    implicitWidth: root.size
    implicitHeight: root.size
    radius: root.cornerRadius
    color: Qt.tint(root.base, Qt.rgba(1, 1, 1, 0.42))
    Accessible.ignored: true

    Text {
        anchors.centerIn: parent
        text: root.initial
        textFormat: Text.PlainText
        font.pixelSize: Math.round(root.size * 0.48)
        font.weight: Font.DemiBold
        color: "#14161A"
    }
}
