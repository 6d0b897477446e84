import QtQuick
import Ombrix.Runtime
import Ombrix.Domain

// The seek bar of on-demand playback: 0 … the duration in milliseconds,
// left to right in every locale, the played part in the primary colour. A
// press or drag follows the pointer; its release seeks there. Focusable;
// Left and Right stay the player's seeking keys.
FocusScope {
    id: bar
    required property PlayerControls controls
    required property PlayerInput input
    readonly property real fraction: bar.controls.seekBarMaximum > 0
                                     ? bar.controls.seekBarValue / bar.controls.seekBarMaximum : 0

    implicitHeight: 28
    activeFocusOnTab: true
    LayoutMirroring.enabled: false
    Accessible.role: Accessible.Slider
    Accessible.name: bar.controls.seekBarLabel

    Rectangle {
        id: track
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: parent.left
        anchors.right: parent.right
        height: bar.activeFocus || pointer.pressed ? 6 : 4
        radius: height / 2
        color: "#40FFFFFF"
        Rectangle {
            width: track.width * bar.fraction
            height: parent.height
            radius: parent.radius
            color: Theme.primary
        }
    }
    Rectangle {
        x: Math.max(0, Math.min(bar.width - width, track.width * bar.fraction - width / 2))
        anchors.verticalCenter: parent.verticalCenter
        width: bar.activeFocus || pointer.pressed || pointer.containsMouse ? 16 : 12
        height: width
        radius: width / 2
        color: Theme.primary
        border.width: bar.activeFocus ? 2 : 0
        border.color: "white"
    }
    MouseArea {
        id: pointer
        anchors.fill: parent
        hoverEnabled: true
        preventStealing: true
        function valueAt(x) {
            return Math.max(0, Math.min(1, x / Math.max(1, bar.width))) * bar.controls.seekBarMaximum
        }
        onPressed: (mouse) => bar.input.seekDragTo(pointer.valueAt(mouse.x))
        onPositionChanged: (mouse) => { if (pointer.pressed) bar.input.seekDragTo(pointer.valueAt(mouse.x)) }
        onReleased: bar.input.seekDragEnded()
        onCanceled: bar.input.seekDragEnded()
    }
}
