import QtQuick
import Ombrix.Kit

// A dot 12 across that pulses between 72 % and 100 % of its size, starting
// after `delay` ms, while it is shown; still under reduced motion.
Item {
    id: root
    property color tint
    property int delay: 0
    width: 12
    height: 12

    Rectangle {
        anchors.centerIn: parent
        width: 20
        height: 20
        radius: 10
        color: root.tint
        opacity: 0.25
    }
    Rectangle {
        id: dot
        anchors.fill: parent
        radius: 6
        color: root.tint
        scale: 0.72
        SequentialAnimation on scale {
            running: root.visible && KitStyle.windowShown && !KitStyle.reducedMotion
            loops: Animation.Infinite
            PauseAnimation { duration: root.delay }
            NumberAnimation { from: 0.72; to: 1.0; duration: 900; easing.type: Easing.InOutQuad }
            NumberAnimation { from: 1.0; to: 0.72; duration: 900; easing.type: Easing.InOutQuad }
        }
    }
}
