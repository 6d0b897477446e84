import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Home

// One section of the home feed as its model decides: its row (a content
// row, the continue-watching row, the lists row or the add-on rows, each
// of those in its own TV row wrapper), its skeleton while it first loads,
// or nothing (no height).
Item {
    id: view
    required property HomeSectionModel section
    readonly property int kind: view.section ? view.section.view : HomeSectionModel.View.nothing
    objectName: "homeSection-" + (view.section ? view.section.sectionId : "")
    implicitHeight: loader.item ? loader.item.implicitHeight : 0
    height: implicitHeight

    Component {
        id: contentRow
        ContentRow {
            width: view.width
            row: view.section.row
        }
    }
    Component {
        id: historyRow
        ContinueWatchingRow {
            width: view.width
            row: view.section.history
        }
    }
    Component {
        id: listsRow
        MyListsRow {
            width: view.width
            row: view.section.lists
        }
    }
    Component {
        id: skeleton
        Item {
            width: view.width
            implicitHeight: view.section.continueWatchingSkeleton ? cw.implicitHeight : rowSkeleton.implicitHeight
            SkeletonContinueWatchingRow {
                id: cw
                visible: view.section.continueWatchingSkeleton
                width: parent.width
                cardStyle: view.section.cardStyle
            }
            SkeletonContentRow {
                id: rowSkeleton
                visible: !view.section.continueWatchingSkeleton
                width: parent.width
                cardStyle: view.section.cardStyle
            }
        }
    }
    Component {
        id: railRows
        Column {
            width: view.width
            Repeater {
                model: view.section.rails
                delegate: TvCenteredRow {
                    id: railRow
                    // A ContentRowModel of the section's list.
                    required property var modelData
                    width: view.width
                    height: rail.implicitHeight
                    tv: FocusToolkit.tv
                    ContentRow {
                        id: rail
                        width: railRow.width
                        row: railRow.modelData as ContentRowModel
                    }
                }
            }
        }
    }

    Component {
        id: collectionRows
        IptvCollectionsSection {
            width: view.width
            collections: view.section.collections
        }
    }

    Loader {
        id: loader
        width: view.width
        sourceComponent: {
            switch (view.kind) {
            case HomeSectionModel.View.row: return contentRow
            case HomeSectionModel.View.continueWatching: return historyRow
            case HomeSectionModel.View.myLists: return listsRow
            case HomeSectionModel.View.skeleton: return skeleton
            case HomeSectionModel.View.rails: return railRows
            case HomeSectionModel.View.collections: return collectionRows
            default: return null
            }
        }
    }
}
