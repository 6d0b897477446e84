import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// The progress bar. Inside the kit's scope: a track `minimumHeight` high (6
// by default) with corner radius 8 and a fill that moves to a new value with
// the kit's motion (at once when `animate` is false). Outside it: the
// standard bar, 3 high. Without `determinate` a segment sweeps the track.
Item {
    id: root
    property bool determinate: false
    property real value: 0
    property real minimumHeight: root.kitRendering ? 6 : 3
    property color color: KitStyle.progress
    property color backgroundColor: root.kitRendering ? KitStyle.kitProgressTrack : KitStyle.progressTrack
    property bool animate: true
    // Announced as the bar's value.
    property string valueLabel
    readonly property bool kitRendering: ComponentKitScope.useForTvControl
    readonly property real radius: root.kitRendering ? 8 : height / 2

    implicitWidth: 200
    implicitHeight: root.minimumHeight
    Accessible.role: Accessible.ProgressBar
    Accessible.description: root.valueLabel

    Rectangle {
        id: track
        anchors.fill: parent
        radius: Math.min(root.radius, height / 2)
        color: root.backgroundColor
        clip: true

        Rectangle {
            id: fill
            objectName: "linearProgressFill"
            visible: root.determinate
            // Anchored, so that it grows from the start: the right when mirrored.
            anchors.left: parent.left
            height: parent.height
            width: parent.width * KitStyle.fraction(root.value)
            radius: track.radius
            color: root.color
            Behavior on width {
                enabled: root.animate && root.kitRendering && !KitStyle.reducedMotion
                NumberAnimation { duration: Theme.durationMedium; easing.type: Easing.OutCubic }
            }
        }
        // The sweep exists only while the bar has no value to show.
        Loader {
            active: !root.determinate
            height: parent.height
            width: parent.width * 0.35
            sourceComponent: Rectangle {
                id: sweep
                radius: track.radius
                color: root.color
                XAnimator on x {
                    running: !root.determinate && root.visible && KitStyle.windowShown
                             && !KitStyle.reducedMotion
                    from: -sweep.width
                    to: track.width
                    duration: 1400
                    loops: Animation.Infinite
                }
            }
        }
    }
}
