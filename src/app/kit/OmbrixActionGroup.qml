import QtQuick
import Ombrix.Runtime

// A card of action rows (this item's children), full width, with a divider
// between each two rows.
Rectangle {
    id: root
    default property alias rows: column.data
    width: parent ? parent.width : implicitWidth
    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight
    radius: 16
    color: Theme.surfaceContainerHighest
    clip: true

    Column {
        id: column
        objectName: "ombrixActionGroupColumn"
        width: root.width
    }
}
