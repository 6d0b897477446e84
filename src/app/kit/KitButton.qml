import QtQuick
import QtQuick.Templates as T
import Ombrix.Runtime
import Ombrix.Kit

// The button every kit button is made of: a label with an optional leading
// glyph (or a spinner while `busy`) on a background drawn from `look`.
// Space and Enter press it; keyboard focus shows a ring.
T.Button {
    id: root
    property buttonLook look: KitStyle.filledButton
    property string glyph
    property real glyphSize: 18
    property bool glyphMirrored: false
    property bool busy: false
    property real minimumHeight: 0
    // Dialog buttons: in TV mode a focused button shows the primary colour
    // behind it and a primary outline inside its edge.
    property bool tvDialogStyle: false
    // The community dialogs' focus styling: in TV mode a focused button
    // shows a 3-pixel side in the TV focus border colour inside its edge.
    property bool tvFocusBorder: false
    // An action that removes or ends something (delete, revoke, log out):
    // a dialog never hands it the focus by itself.
    property bool destructive: false

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(root.minimumHeight, implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    leftPadding: root.look.paddingHorizontal
    rightPadding: root.look.paddingHorizontal
    topPadding: root.look.paddingVertical
    bottomPadding: root.look.paddingVertical
    spacing: 8
    font: root.look.font
    hoverEnabled: true
    focusPolicy: root.enabled ? Qt.StrongFocus : Qt.NoFocus
    Accessible.role: Accessible.Button
    Accessible.name: root.text
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    property color foreground: root.enabled ? root.look.foreground : root.look.disabledForeground

    // The glyph (or spinner) and its gap, in front of the label.
    readonly property real leadWidth: root.busy || root.glyph.length > 0
                                      ? root.glyphSize * Theme.textScale + (root.text.length > 0 ? root.spacing : 0) : 0

    // The label's natural width.
    TextMetrics {
        id: metrics
        font: root.font
        text: root.text
    }

    contentItem: Item {
        implicitWidth: root.leadWidth + (root.text.length > 0 ? Math.ceil(metrics.advanceWidth) : 0)
        implicitHeight: Math.max(metrics.height, root.glyphSize * Theme.textScale)
        Row {
            anchors.centerIn: parent
            width: Math.min(parent.implicitWidth, parent.width)
            spacing: root.spacing
            OmbrixCircularProgress {
                visible: root.busy
                anchors.verticalCenter: parent.verticalCenter
                width: root.glyphSize * Theme.textScale
                height: root.glyphSize * Theme.textScale
                strokeWidth: 2
                color: root.foreground
            }
            OmbrixIcon {
                visible: !root.busy && root.glyph.length > 0
                anchors.verticalCenter: parent.verticalCenter
                glyph: root.glyph
                mirrored: root.glyphMirrored
                size: root.glyphSize
                color: root.foreground
            }
            Text {
                visible: root.text.length > 0
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, parent.width - root.leadWidth)
                text: root.text
                textFormat: Text.PlainText
                font: root.font
                color: root.foreground
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignHCenter
            }
        }
    }

    background: Rectangle {
        implicitWidth: 40
        implicitHeight: 40
        radius: Math.min(root.look.radius, height / 2)
        color: !root.enabled ? root.look.disabledBackground
                             : root.down ? root.look.pressedBackground
                                         : root.hovered ? root.look.hoverBackground : root.look.background
        border.width: root.look.borderWidth
        border.color: root.look.borderColor

        FocusRing {
            visible: root.visualFocus && !(root.tvDialogStyle && FocusToolkit.tv)
            cornerRadius: parent.radius
        }
        Rectangle {
            objectName: "tvDialogButtonStyle"
            visible: root.tvDialogStyle && FocusToolkit.tv && root.activeFocus
            anchors.fill: parent
            radius: parent.radius
            color: FocusToolkit.tvDialogButtonBackground(root.activeFocus)
            border.width: FocusToolkit.tvDialogButtonOutlineWidth(root.activeFocus)
            border.color: Theme.primary
        }
        Rectangle {
            objectName: "tvFocusBorder"
            visible: root.tvFocusBorder && FocusToolkit.tv && root.activeFocus
            anchors.fill: parent
            radius: parent.radius
            color: "transparent"
            border.width: 3
            border.color: Theme.tvFocusBorderColor
        }
    }
}
