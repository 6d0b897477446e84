pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Kit

// The shadows of a text (or a font icon's glyph) as copies of it: put it
// inside that text (`source`), under which it draws.
Item {
    id: root
    required property Text source
    property textShadows shadows

    anchors.fill: parent
    z: -1

    Repeater {
        model: root.shadows.copyCount
        Text {
            required property int index
            readonly property point offset: root.shadows.copyOffset(index)
            objectName: "shadowCopy"
            x: offset.x
            y: offset.y
            width: root.source.width
            height: root.source.height
            text: root.source.text
            textFormat: Text.PlainText
            font: root.source.font
            elide: root.source.elide
            horizontalAlignment: root.source.horizontalAlignment
            verticalAlignment: root.source.verticalAlignment
            color: root.shadows.copyColor(index)
        }
    }
}
