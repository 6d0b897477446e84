import QtQuick
import Ombrix.Kit

// The visible keyboard focus of a control: a ring just outside its edge.
Rectangle {
    property real cornerRadius: 8
    anchors.fill: parent
    anchors.margins: -3
    radius: cornerRadius + 3
    color: "transparent"
    border.color: KitStyle.focusRing
    border.width: KitStyle.focusRingWidth
}
