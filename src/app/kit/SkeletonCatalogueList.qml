import QtQuick
import Ombrix.Kit

// Stands for a catalogue page: three category rows under one shared band.
Item {
    id: root
    implicitHeight: rows.implicitHeight
    clip: true
    Accessible.ignored: true

    SkeletonShimmer {
        anchors.fill: parent
        Column {
            id: rows
            width: root.width
            SkeletonCategoryRow { width: rows.width }
            SkeletonCategoryRow { width: rows.width }
            SkeletonCategoryRow { width: rows.width }
        }
    }
}
