import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// A poster's stand-in: a neutral box with the films glyph.
Rectangle {
    property string glyph
    color: Theme.raisedHigh
    OmbrixIcon {
        anchors.centerIn: parent
        glyph: parent.glyph
        size: Math.min(parent.width, parent.height) * 0.3
        color: Theme.mutedText
    }
}
