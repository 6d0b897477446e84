import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// A square button holding one glyph; `label` names it for assistive
// technologies and its tooltip.
KitButton {
    id: root
    property string label
    readonly property bool kitRendering: ComponentKitScope.useForTvControl

    look: root.kitRendering ? KitStyle.kitGhost : KitStyle.iconButton
    leftPadding: 8
    rightPadding: 8
    topPadding: 8
    bottomPadding: 8
    glyphSize: 20
    Accessible.name: root.label
    OmbrixToolTip {
        text: root.label
        shown: root.hovered && root.label.length > 0
    }
}
