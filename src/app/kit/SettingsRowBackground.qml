import QtQuick

// The background of a settings row with its own top and bottom corner
// radii (a grouped section gives its first and last rows the card's outer
// corners): two halves, each clipped from a rounded rectangle.
Item {
    id: root
    property color color: "transparent"
    property real topRadius: 0
    property real bottomRadius: 0

    Item {
        width: root.width
        height: Math.ceil(root.height / 2)
        clip: true
        Rectangle {
            width: root.width
            height: root.height
            radius: root.topRadius
            color: root.color
        }
    }
    Item {
        y: Math.ceil(root.height / 2)
        width: root.width
        height: root.height - y
        clip: true
        Rectangle {
            y: -parent.y
            width: root.width
            height: root.height
            radius: root.bottomRadius
            color: root.color
        }
    }
}
