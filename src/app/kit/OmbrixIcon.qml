import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// One glyph of the Lucide icon font, `size` logical pixels square, scaled
// like text, casting `shadows` (none by default); hidden from assistive
// technologies. `mirrored` glyphs flip in right-to-left layouts.
Item {
    id: root
    property string glyph
    property real size: 24
    property bool mirrored: false
    property color color: Theme.onSurface
    property textShadows shadows

    implicitWidth: root.size * Theme.textScale
    implicitHeight: root.size * Theme.textScale
    Accessible.ignored: true

    Text {
        id: glyphText
        anchors.centerIn: parent
        text: root.glyph
        textFormat: Text.PlainText
        font.family: Theme.iconFamily
        font.pixelSize: root.size * Theme.textScale
        color: root.color
        transform: Scale {
            origin.x: root.width / 2
            xScale: root.mirrored && Qt.application.layoutDirection === Qt.RightToLeft ? -1 : 1
        }
        // Made only for a glyph that casts shadows.
        Loader {
            anchors.fill: parent
            z: -1
            active: root.shadows.copyCount > 0
            sourceComponent: ShadowCopies {
                source: glyphText
                shadows: root.shadows
            }
        }
    }
}
