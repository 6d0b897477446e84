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
        OmbrixIcon {
            anchors.centerIn: parent
            size: 20
            glyph: Glyphs.arrowLeft
            // The forward arrow points right, and both turn in right-to-left
            // layouts.
            mirrored: arrow.forward !== (Qt.application.layoutDirection === Qt.RightToLeft)
            color: arrow.enabled ? Theme.primary : Theme.mutedText
        }
    }
}
