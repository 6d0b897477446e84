pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// Stands for a grid of posters: nine cells laid out as the content grids.
Item {
    id: root
    readonly property int columns: SkeletonLayout.gridColumns(root.width, 1, FocusToolkit.tv)
    // The content grids' tile, so the cards land where the cells stood.
    readonly property contentGridTile tile: Responsive.contentGridTile(
        root.width - 32, root.columns, 10, 10, Theme.textScale)
    clip: true
    Accessible.ignored: true

    SkeletonShimmer {
        anchors.fill: parent
        Grid {
            x: 16
            y: 16
            columns: root.columns
            columnSpacing: 10
            rowSpacing: 10
            Repeater {
                model: 9
                Column {
                    required property int index
                    width: root.tile.width
                    height: root.tile.height
                    spacing: 8
                    SkeletonBar {
                        width: parent.width
                        height: parent.width * 1.5
                        radius: 12
                    }
                    SkeletonBar { width: 80; height: 12 }
                }
            }
        }
    }
}
