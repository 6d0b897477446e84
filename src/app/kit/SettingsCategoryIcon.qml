import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// A category's symbol at the start of a settings row: a 40 × 40 tile of the
// raised surface colour with the row radius, the glyph at 21 px in the text
// colour.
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
