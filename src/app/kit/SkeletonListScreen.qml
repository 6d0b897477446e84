pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Kit

// Stands for a list screen: eight lines of a circle and two bars.
Item {
    id: root
    clip: true
    Accessible.ignored: true

    SkeletonShimmer {
        anchors.fill: parent
        Column {
            width: root.width
            Repeater {
                model: 8
                Item {
                    required property int index
                    width: root.width
                    height: 48 + 16
                    SkeletonBar {
                        x: 16
                        y: 8
                        width: 48
                        height: 48
                        radius: 24
                    }
                    Column {
                        x: 16 + 48 + 16
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 8
                        SkeletonBar { width: 160; height: 14 }
                        SkeletonBar { width: 100; height: 10 }
                    }
                }
            }
        }
    }
}
