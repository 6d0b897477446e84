import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// The light band that sweeps over a group of skeleton shapes (this item's
// children) while they are shown. One band per group; none when `active` is
// false or the user prefers reduced motion.
Item {
    id: root
    property bool active: true
    readonly property bool running: root.active && root.visible && KitStyle.windowShown
                                     && !KitStyle.reducedMotion
    readonly property color baseColor: Theme.surfaceContainerHighest
    readonly property color highlightColor: Theme.raisedHigh
    default property alias content: body.data

    implicitWidth: body.childrenRect.width
    implicitHeight: body.childrenRect.height
    clip: root.running

    Item {
        id: body
        anchors.fill: parent
    }

    Rectangle {
        id: band
        objectName: "skeletonShimmerBand"
        visible: root.running
        y: 0
        width: Math.max(80, root.width * 0.3)
        height: root.height
        opacity: 0.5
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0.0; color: "transparent" }
            GradientStop { position: 0.5; color: root.highlightColor }
            GradientStop { position: 1.0; color: "transparent" }
        }
        NumberAnimation on x {
            running: root.running
            from: -band.width
            to: root.width
            duration: 1500
            loops: Animation.Infinite
        }
    }
}
