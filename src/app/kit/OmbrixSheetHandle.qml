import QtQuick
import Ombrix.Kit

// The kit's drag handle above a sheet's content: a 32 × 4 bar with 8 above
// and below.
Item {
    implicitWidth: 32
    implicitHeight: 20
    Rectangle {
        anchors.centerIn: parent
        width: 32
        height: 4
        radius: 2
        color: KitStyle.dragHandle
    }
}
