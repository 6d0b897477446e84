import QtQuick
import Ombrix.Runtime

// A ring around one focused action button on TV: 2 pixels of the primary
// colour, 2 pixels outside the button's edge (corner radius 14). Nothing
// without focus. The button is this item's child.
Item {
    id: root
    // The wrapped button, whose focus shows the ring.
    property Item target: root.children.length > 1 ? root.children[1] : null
    readonly property bool ringShown: root.target !== null && root.target.activeFocus
    implicitWidth: root.target ? root.target.implicitWidth : 0
    implicitHeight: root.target ? root.target.implicitHeight : 0

    Rectangle {
        objectName: "tvActionFocusRing"
        visible: root.ringShown
        anchors.fill: parent
        anchors.margins: -4
        radius: 14 + 4
        color: "transparent"
        border.width: 2
        border.color: Theme.primary
    }
}
