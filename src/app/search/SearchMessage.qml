import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// A centred glyph over a message (the empty recent list, no results, the
// TV prompt).
Item {
    id: root
    property string glyph
    property string message
    implicitHeight: column.implicitHeight
    Column {
        id: column
        x: 24
        width: root.width - 48
        spacing: 12
        OmbrixIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            glyph: root.glyph
            size: 36
            color: Theme.hairline
        }
        Text {
            width: parent.width
            text: root.message
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 4
            elide: Text.ElideRight
            font.pixelSize: 14 * Theme.textScale
            color: Theme.mutedText
        }
    }
}
