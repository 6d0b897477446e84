import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// The pull-to-refresh control of a vertical scroll view: dragging `view`
// down past its top shows a ring that fills as the pull nears `distance`;
// letting go beyond it emits `triggered`, and the ring spins at its resting
// place while `refreshing` holds. The view must let drags pass its bounds
// (Flickable.DragOverBounds). Place it over the view.
Item {
    id: root
    required property Flickable view
    property bool refreshing: false
    // The pull that triggers, and the ring's resting place below the top.
    property real distance: 80
    property real displacement: 40
    readonly property real pulled: root.view ? Math.max(0, -root.view.verticalOvershoot) : 0
    readonly property bool armed: root.pulled >= root.distance
    signal triggered()

    x: root.view ? root.view.x : 0
    y: root.view ? root.view.y : 0
    width: root.view ? root.view.width : 0
    height: ring.height + root.displacement
    z: 10

    Connections {
        target: root.view
        function onDragEnded() {
            if (root.armed && !root.refreshing) root.triggered()
        }
    }

    Rectangle {
        id: disc
        objectName: "pullToRefreshRing"
        readonly property real pullY: Math.min(root.pulled, root.distance) / root.distance * root.displacement
        visible: root.refreshing || root.pulled > 0
        width: 40
        height: 40
        radius: 20
        anchors.horizontalCenter: parent.horizontalCenter
        y: (root.refreshing ? root.displacement : disc.pullY) - disc.height / 2
        opacity: root.refreshing ? 1 : Math.min(1, root.pulled / root.distance)
        color: Theme.surfaceContainerHigh
        Behavior on y {
            enabled: !KitStyle.reducedMotion && !root.view.dragging
            NumberAnimation { duration: 150; easing.type: Easing.OutCubic }
        }
        OmbrixCircularProgress {
            id: ring
            anchors.centerIn: parent
            width: 24
            height: 24
            strokeWidth: 2.5
            determinate: !root.refreshing
            value: Math.min(1, root.pulled / root.distance)
        }
    }
}
