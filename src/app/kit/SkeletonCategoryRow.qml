pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Kit

// Stands for a category row of a catalogue page: a title bar and five
// poster cards (130 wide: a 2:3 block and a bar). Its own band only with
// `shimmer`.
Item {
    id: root
    property bool shimmer: false

    width: parent ? parent.width : 600
    implicitHeight: 24 + 18 + 12 + 230
    Accessible.ignored: true

    SkeletonShimmer {
        anchors.fill: parent
        active: root.shimmer

        SkeletonBar {
            x: 16
            y: 24
            width: 140
            height: 18
        }
        Row {
            x: 16
            y: 24 + 18 + 12
            height: 230
            spacing: 12
            Repeater {
                model: 5
                Column {
                    required property int index
                    width: 130
                    spacing: 8
                    SkeletonBar {
                        width: 130
                        height: 195
                        radius: 12
                    }
                    SkeletonBar {
                        width: 90
                        height: 12
                    }
                }
            }
        }
    }
}
