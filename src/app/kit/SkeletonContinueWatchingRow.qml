pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// Stands for the continue-watching row: with a card style exactly the
// content row's skeleton of that style; without, a title bar and four
// resume cards (image, a bar 70 % and a bar 40 % of the card).
Item {
    id: root
    property int cardStyle: -1
    readonly property real inset: SkeletonLayout.horizontalPadding(root.width, FocusToolkit.tv)
    readonly property var card: SkeletonLayout.homeCard(root.width, 1, -1, true, FocusToolkit.tv)  // a {width, rowHeight, imageHeight} map

    width: parent ? parent.width : 600
    implicitHeight: root.cardStyle >= 0 ? styled.implicitHeight : 24 + 18 + 12 + root.card.rowHeight
    Accessible.ignored: true

    SkeletonContentRow {
        id: styled
        visible: root.cardStyle >= 0
        shimmer: root.cardStyle >= 0
        width: root.width
        cardStyle: root.cardStyle
    }

    SkeletonShimmer {
        visible: root.cardStyle < 0
        active: root.cardStyle < 0
        anchors.fill: parent

        SkeletonBar {
            anchors.left: parent.left
            anchors.leftMargin: root.inset
            y: 24
            width: 160
            height: 18
        }
        Row {
            anchors.left: parent.left
            anchors.leftMargin: root.inset
            y: 24 + 18 + 12
            spacing: 12
            Repeater {
                model: 4
                Column {
                    required property int index
                    width: root.card.width
                    SkeletonBar {
                        width: parent.width
                        height: root.card.imageHeight
                        radius: 12
                    }
                    Item { width: 1; height: 8 }
                    SkeletonBar {
                        width: parent.width * 0.7
                        height: 12
                    }
                    Item { width: 1; height: 4 }
                    SkeletonBar {
                        width: parent.width * 0.4
                        height: 10
                    }
                }
            }
        }
    }
}
