import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// A choice pill: the kit's extra-small button, primary when selected and
// secondary otherwise (the standard choice chip outside the kit's scope).
// A press asks for the other state through `selectionRequested`; selected
// with `showCheckmark`, a check mark stands before the label.
KitButton {
    id: root
    property bool selected: false
    property bool showCheckmark: false
    // A border of the caller's own (width 0: the default outline).
    property color borderColor: "transparent"
    property real borderWidth: 0
    readonly property bool kitRendering: ComponentKitScope.useForTvControl
    signal selectionRequested(bool selected)

    look: root.kitRendering ? (root.selected ? KitStyle.kitPrimary : KitStyle.kitSecondary)
                            : (root.selected ? KitStyle.selectedChip : KitStyle.chip)
    leftPadding: 10
    rightPadding: 10
    topPadding: 6
    bottomPadding: 6
    minimumHeight: 32
    implicitWidth: Math.max(32, implicitContentWidth + leftPadding + rightPadding)
    glyph: root.selected && root.showCheckmark ? Glyphs.check : ""
    glyphSize: 16
    font: Theme.labelMedium.font
    Accessible.checkable: true
    Accessible.checked: root.selected
    onClicked: root.selectionRequested(!root.selected)

    background: Rectangle {
        implicitWidth: 32
        implicitHeight: 32
        radius: height / 2
        color: !root.enabled ? root.look.disabledBackground
                             : root.down ? root.look.pressedBackground
                                         : root.hovered ? root.look.hoverBackground : root.look.background
        border.width: root.borderWidth > 0 ? root.borderWidth : (root.selected ? 0 : 1)
        border.color: root.borderWidth > 0 ? root.borderColor : Theme.hairline
        FocusRing {
            visible: root.visualFocus
            cornerRadius: parent.radius
        }
    }
}
