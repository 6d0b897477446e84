import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.SmartSearch

// The assistant's speech bubble: nothing without a text; it fades and grows
// from 0.94 about its tail corner, 180 ms in and 160 ms out (at once under
// reduced motion). It takes no input.
Item {
    id: root
    property bool dark: true
    readonly property smartPalette palette: SmartPalettes.of(root.dark)
    property string text
    readonly property bool shown: root.text.length > 0
    property string shownText
    onTextChanged: if (root.text.length > 0) root.shownText = root.text
    width: bubble.width
    height: bubble.height
    Accessible.ignored: true
    enabled: false

    Rectangle {
        id: bubble
        objectName: "smartAvatarGreeting"
        width: Math.min(100, label.implicitWidth) + 24
        height: label.implicitHeight + 12
        color: root.palette.surface
        radius: 14
        border.width: 1
        border.color: SmartPalettes.alpha(root.palette.accent, 0.36)
        opacity: root.shown ? 1 : 0
        scale: root.shown ? 1 : 0.94
        transformOrigin: root.LayoutMirroring.enabled ? Item.BottomRight : Item.BottomLeft
        Behavior on opacity {
            NumberAnimation {
                duration: KitStyle.reducedMotion ? 0 : (root.shown ? 180 : 160)
                easing.type: root.shown ? Easing.OutCubic : Easing.InOutQuad
            }
        }
        Behavior on scale {
            NumberAnimation {
                duration: KitStyle.reducedMotion ? 0 : (root.shown ? 180 : 160)
                easing.type: root.shown ? Easing.OutCubic : Easing.InOutQuad
            }
        }
        // The tail corner toward the assistant.
        Rectangle {
            width: 14; height: 14
            x: root.LayoutMirroring.enabled ? parent.width - width : 0
            y: parent.height - height
            color: root.palette.surface
            radius: 4
            border.width: 1
            border.color: SmartPalettes.alpha(root.palette.accent, 0.36)
            z: -1
        }
        Text {
            id: label
            anchors.centerIn: parent
            width: Math.min(100, implicitWidth)
            text: root.shownText
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.pixelSize: Theme.labelLarge.font.pixelSize
            font.weight: 600
            color: root.palette.foreground
        }
    }
}
