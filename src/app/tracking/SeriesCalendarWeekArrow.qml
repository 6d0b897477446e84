import QtQuick
import QtQuick.Controls
import Ombrix.Runtime
import Ombrix.Kit

// A 44 × 44 week arrow; a disabled one leaves the focus chain and does
// nothing.
TvFocusable {
    id: arrow
    property bool forward: false
    property string label
    width: 44
    height: 44
    borderRadius: 12
    autofocus: false
    activeFocusOnTab: arrow.enabled
    Accessible.role: Accessible.Button
    Accessible.name: arrow.label
    ToolTip.visible: hover.hovered && arrow.label.length > 0
    ToolTip.text: arrow.label
    HoverHandler { id: hover }

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: Theme.raised
        // The forward arrow is the backward one turned round; both turn
        // again in right-to-left layouts.
        OmbrixIcon {
            anchors.centerIn: parent
            size: 20
            glyph: Glyphs.arrowLeft
            mirrored: true
            color: arrow.enabled ? Theme.primary : Theme.mutedText
            transform: Scale {
                origin.x: 10
                xScale: arrow.forward ? -1 : 1
            }
        }
    }
}
