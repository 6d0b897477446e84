import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.SmartSearch

// The composer's glowing bar: a diagonal gradient rim round a surface-filled
// pill, brighter while `active` (a request runs), 400 ms between the looks.
Item {
    id: root
    property bool dark: true
    property bool active: false
    readonly property smartPalette palette: SmartPalettes.of(root.dark)
    default property alias content: inner.data
    readonly property int motion: KitStyle.reducedMotion ? 0 : 400
    property real glow: root.active ? 1 : 0
    Behavior on glow { NumberAnimation { duration: root.motion } }

    // The two soft shadows under the bar.
    Rectangle {
        x: -3; y: 5
        width: parent.width; height: parent.height
        radius: 36
        color: "transparent"
        border.width: 20 + 8 * root.glow
        border.color: SmartPalettes.alpha(root.palette.accent, 0.06 + 0.12 * root.glow)
        opacity: 0.35
    }
    Rectangle {
        x: 4; y: 8
        width: parent.width; height: parent.height
        radius: 36
        color: "transparent"
        border.width: 14
        border.color: SmartPalettes.alpha(root.palette.highlight, 0.03 + 0.09 * root.glow)
        opacity: 0.3
    }
    Rectangle {
        anchors.fill: parent
        radius: 36
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: SmartPalettes.alpha(root.palette.accent, 0.55 + 0.4 * root.glow) }
            GradientStop { position: 0.5; color: SmartPalettes.alpha(root.palette.outline, 0.4) }
            GradientStop { position: 1; color: SmartPalettes.alpha(root.palette.highlight, 0.45 + 0.4 * root.glow) }
        }
    }
    Rectangle {
        id: inner
        anchors.fill: parent
        anchors.margins: 1.2
        radius: 35
        color: root.palette.surface
    }
}
