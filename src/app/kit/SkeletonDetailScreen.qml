import QtQuick
import Ombrix.Kit

// Stands for a title's detail page: a backdrop half the screen high, then
// the title, subtitle, button and text lines.
Item {
    id: root
    clip: true
    Accessible.ignored: true

    SkeletonShimmer {
        anchors.fill: parent
        Column {
            width: root.width
            SkeletonBar {
                width: root.width
                height: root.height / 2
                radius: 0
            }
            Column {
                x: 16
                width: root.width - 32
                topPadding: 16
                SkeletonBar { width: 220; height: 28 }
                Item { width: 1; height: 12 }
                SkeletonBar { width: 160; height: 14 }
                Item { width: 1; height: 24 }
                SkeletonBar { width: parent.width; height: 52; radius: 16 }
                Item { width: 1; height: 24 }
                SkeletonBar { width: parent.width; height: 14 }
                Item { width: 1; height: 10 }
                SkeletonBar { width: parent.width; height: 14 }
                Item { width: 1; height: 10 }
            }
        }
    }
}
