import QtQuick
import Ombrix.Kit

// The drawing of a switch: its track and thumb in either rendering.
Rectangle {
    id: root
    property bool on: false
    property bool kitRendering: false
    property bool hovered: false
    property bool focusShown: false

    implicitWidth: root.kitRendering ? 44 : 52
    implicitHeight: root.kitRendering ? 24 : 32
    radius: height / 2
    opacity: root.kitRendering || root.enabled ? 1 : KitStyle.disabledOpacity
    color: root.kitRendering ? (root.on ? KitStyle.kitSwitchTrackOn : KitStyle.kitSwitchTrackOff)
                             : (root.on ? KitStyle.switchTrackOn : KitStyle.switchTrackOff)

    Rectangle {
        readonly property real side: root.kitRendering ? root.height - 4
                                                       : (root.on ? 24 : 16)
        width: side
        height: side
        radius: side / 2
        anchors.verticalCenter: parent.verticalCenter
        x: root.on ? root.width - side - (root.height - side) / 2 : (root.height - side) / 2
        color: root.kitRendering ? KitStyle.kitSwitchThumb(root.on, root.enabled)
                                 : (root.on ? KitStyle.switchThumbOn : KitStyle.switchThumbOff)
        Behavior on x {
            enabled: !KitStyle.reducedMotion
            NumberAnimation { duration: 150; easing.type: Easing.OutCubic }
        }
    }
    FocusRing {
        visible: root.focusShown
        cornerRadius: root.radius
    }
}
