import QtQuick
import Ombrix.Kit

// Stands for one programme cell of a guide.
Item {
    id: root
    implicitWidth: 120
    implicitHeight: 48
    Accessible.ignored: true

    SkeletonShimmer {
        anchors.fill: parent
        SkeletonBar {
            width: root.width
            height: root.height
        }
    }
}
