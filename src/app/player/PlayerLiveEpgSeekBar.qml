import QtQuick
import Ombrix.Runtime
import Ombrix.Domain

// The guide seek bar of a timeshift-capable live channel: the programme
// airing now from its start (left) to its end, the played part amber while
// timeshift plays and red at the live edge. A press or drag follows the
// pointer; the release enters timeshift there, or returns to live at or past
// the live edge. Left to right in every locale; focusable (Left and Right
// stay the player's timeshift keys).
FocusScope {
    id: bar
    required property PlayerTimeshift timeshift
    readonly property color accent: (bar.timeshift?.active ?? false) ? Theme.warning : Theme.danger
    readonly property real fraction: bar.timeshift?.seekBarFraction ?? 0

    implicitHeight: 28
    activeFocusOnTab: true
    LayoutMirroring.enabled: false
    Accessible.role: Accessible.Slider
    Accessible.name: bar.timeshift?.seekBarLabel ?? ""

    // The bar redraws every second while it is shown (the live edge moves).
    readonly property bool ticking: bar.visible
    onTickingChanged: bar.timeshift.seekBarAttached(bar.ticking)
    Component.onCompleted: if (bar.ticking) bar.timeshift.seekBarAttached(true)
    Component.onDestruction: if (bar.ticking && bar.timeshift) bar.timeshift.seekBarAttached(false)

    Rectangle {
        id: track
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: parent.left
        anchors.right: parent.right
        height: 3
        radius: 1.5
        color: Qt.rgba(1, 1, 1, 0.24)
        Rectangle {
            objectName: "liveEpgPlayed"
            width: track.width * bar.fraction
            height: parent.height
            radius: parent.radius
            color: bar.accent
        }
    }
    Rectangle {
        id: halo
        readonly property real centre: track.width * bar.fraction
        visible: bar.activeFocus || pointer.pressed || pointer.containsMouse
        x: halo.centre - width / 2
        anchors.verticalCenter: parent.verticalCenter
        width: 28
        height: 28
        radius: 14
        color: Qt.rgba(bar.accent.r, bar.accent.g, bar.accent.b, 0.2)
    }
    Rectangle {
        objectName: "liveEpgThumb"
        x: halo.centre - width / 2
        anchors.verticalCenter: parent.verticalCenter
        width: 14
        height: 14
        radius: 7
        color: "white"
        border.width: bar.activeFocus ? 2 : 0
        border.color: bar.accent
    }
    MouseArea {
        id: pointer
        anchors.fill: parent
        hoverEnabled: true
        preventStealing: true
        function fractionAt(x) { return Math.max(0, Math.min(1, x / Math.max(1, bar.width))) }
        onPressed: (mouse) => bar.timeshift.dragTo(pointer.fractionAt(mouse.x))
        onPositionChanged: (mouse) => { if (pointer.pressed) bar.timeshift.dragTo(pointer.fractionAt(mouse.x)) }
        onReleased: bar.timeshift.dragEnded()
        onCanceled: bar.timeshift.dragEnded()
    }
}
