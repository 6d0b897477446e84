import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.SmartSearch

// The remote's focus wrapper of a smart search control: in TV mode, with an
// activation, it takes the focus in the control's place and shows a ring of
// the palette's highlight over a faint accent fill (100 ms); elsewhere the
// control behaves exactly as without it.
TvFocusable {
    id: root
    property bool dark: true
    readonly property smartPalette palette: SmartPalettes.of(root.dark)
    property real radius: 12
    property bool activatable: true
    readonly property bool wraps: root.tv && root.activatable
    signal activated()
    defaultDecoration: false
    activeFocusOnTab: root.wraps
    borderRadius: root.radius
    onSelect: if (root.wraps) root.activated()

    Rectangle {
        z: -1
        anchors.fill: parent
        radius: root.radius
        readonly property bool shown: root.wraps && root.focused
        color: shown ? SmartPalettes.alpha(root.palette.accent, 0.12) : "transparent"
        border.width: shown ? 3 : 0
        border.color: shown ? root.palette.highlight : "transparent"
        Behavior on color { ColorAnimation { duration: KitStyle.reducedMotion ? 0 : 100 } }
    }
}
