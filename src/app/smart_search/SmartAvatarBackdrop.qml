import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.SmartSearch

// A place of the assistant: a soft accent glow behind an empty square (the
// slot the flying assistant lands on), optionally a tap target and a
// greeting bubble at its start edge.
Item {
    id: root
    property bool dark: true
    readonly property smartPalette palette: SmartPalettes.of(root.dark)
    property real size: 108
    property bool tappable: false
    property string bubble
    readonly property Item slot: slotBox
    signal tapped()
    implicitWidth: root.size
    implicitHeight: root.size

    SmartGlow {
        width: 1.7 * root.size
        height: width
        x: (root.size - width) / 2
        y: (root.size - 1.7 * root.size) / 2 + 0.075 * root.size
        dark: root.dark
    }
    Item {
        id: slotBox
        objectName: "smartAvatarSlot"
        width: root.size
        height: root.size
        Accessible.ignored: true
        MouseArea {
            anchors.fill: parent
            enabled: root.tappable
            cursorShape: root.tappable ? Qt.PointingHandCursor : Qt.ArrowCursor
            onClicked: root.tapped()
        }
    }
    SmartAvatarGreeting {
        x: root.LayoutMirroring.enabled ? root.size - 0.83 * root.size - width : 0.83 * root.size
        y: 0
        dark: root.dark
        text: root.bubble
    }
}
