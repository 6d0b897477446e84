import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// A category's symbol on the overview: a 40 × 40 tile of the surface colour
// with the theme's corner radius, the glyph at 21 px.
Rectangle {
    id: root
    property string glyph
    implicitWidth: 40
    implicitHeight: 40
    radius: Theme.radiusMedium
    color: Theme.surfaceContainerHigh
    OmbrixIcon {
        anchors.centerIn: parent
        glyph: root.glyph
        size: 21
        color: Theme.text
    }
}
