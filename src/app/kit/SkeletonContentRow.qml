pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// Stands for a home content row while it loads: a title bar and five cards
// sized as the row's cards of `cardStyle` (-1: none, 0 poster, 1 wide, 2
// large), each an image block and, but for the large style, a text bar.
// `shimmer: false` leaves the band to an enclosing group.
Item {
    id: root
    property int cardStyle: -1
    property bool shimmer: true
    property bool continueWatching: false
    readonly property real inset: SkeletonLayout.horizontalPadding(root.width, FocusToolkit.tv)
    readonly property var card: SkeletonLayout.homeCard(root.width, 1, root.cardStyle, false, FocusToolkit.tv)  // a {width, rowHeight, imageHeight} map

    width: parent ? parent.width : 600
    implicitHeight: 24 + 18 + 12 + root.card.rowHeight
    Accessible.ignored: true

    SkeletonShimmer {
        anchors.fill: parent
        active: root.shimmer

        SkeletonBar {
            anchors.left: parent.left
            anchors.leftMargin: root.inset
            y: 24
            width: 140
            height: 18
        }
        Row {
            anchors.left: parent.left
            anchors.leftMargin: root.inset
            y: 24 + 18 + 12
            spacing: 12
            Repeater {
                model: 5
                Column {
                    required property int index
                    width: root.card.width
                    spacing: 8
                    SkeletonBar {
                        width: parent.width
                        height: parent.width * SkeletonLayout.imageRatio(root.cardStyle)
                        radius: 12
                    }
                    SkeletonBar {
                        objectName: "skeletonTextBar"
                        visible: root.cardStyle !== 2
                        width: parent.width * 0.7
                        height: 12
                    }
                }
            }
        }
    }
}
