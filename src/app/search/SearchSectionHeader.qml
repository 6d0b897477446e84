import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// A result row's header: the row's glyph and its title with the count.
Item {
    id: root
    property string glyph
    property string title
    property bool busy: false
    implicitHeight: 16 + label.implicitHeight + 8
    OmbrixIcon {
        id: icon
        x: 16
        y: 16 + (label.implicitHeight - 20) / 2
        glyph: root.glyph
        size: 20
        color: Theme.mutedText
    }
    Text {
        id: label
        x: icon.x + 28
        y: 16
        width: Math.min(implicitWidth, root.width - x - 48)
        text: root.title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font: Theme.headlineLarge.font
        color: Theme.text
        Accessible.role: Accessible.Heading
    }
    OmbrixCircularProgress {
        visible: root.busy
        x: label.x + label.width + 12
        y: 16 + (label.implicitHeight - 14) / 2
        width: 14
        height: 14
        strokeWidth: 2
    }
}
