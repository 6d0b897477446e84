import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Home
import Ombrix.Catalogue

// The body of the Movies and Series tabs without a filter: the tab's app
// sections, one row per category (each reading its preview once built and
// taking no space when it has none) and, at the end, the entry that opens
// the manage-categories sheet. The first three rows fade and slide in when
// first built (not on TV, not under reduced motion). Placeholder rows while
// the categories load, the error view with a retry, or the tab's empty
// state. Up on the first row asks for the filter header (`focusFilterHeader`).
// With `pullable` the rows can be dragged past their top (pull-to-refresh).
Item {
    id: root
    required property CategoryListModel model
    property bool pullable: false
    readonly property alias list: list
    readonly property alias manager: manager
    signal focusFilterHeader()

    SkeletonCatalogueList {
        objectName: "categoryListLoading"
        anchors.left: parent.left
        anchors.right: parent.right
        visible: root.model.kind === CategoryListModel.Kind.loading
    }
    ErrorState {
        objectName: "categoryListError"
        anchors.fill: parent
        visible: root.model.kind === CategoryListModel.Kind.error
        message: root.model.errorText
        hasRetry: true
        onRetry: root.model.retry()
    }
    EmptyState {
        objectName: "categoryListEmpty"
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 420)
        visible: root.model.kind === CategoryListModel.Kind.empty
        glyph: root.model.film ? Glyphs.clapperboard : Glyphs.tv
        title: root.model.emptyTitle
        message: root.model.emptyMessage
    }

    ListView {
        id: list
        objectName: "categoryList"
        anchors.fill: parent
        visible: root.model.kind === CategoryListModel.Kind.content
        model: root.model.rows
        boundsBehavior: root.pullable ? Flickable.DragOverBounds : Flickable.StopAtBounds
        bottomMargin: 80
        reuseItems: false
        Component.onCompleted: TvHomeFocusTracker.setPageScrollController(list)
        Component.onDestruction: TvHomeFocusTracker.clearPageScrollController(list)

        delegate: TvCenteredRow {
            id: cell
            required property int index
            required property int entry
            required property string rowKey
            required property QtObject row
            required property string categoryId
            required property string categoryType
            // The entrance: 0 when it starts, 1 when shown.
            property real shown: 1
            objectName: "categoryListEntry-" + cell.rowKey
            width: list.width
            readonly property Item body: contentBody.item ?? watchingBody.item ?? categoryBody.item ?? managerBody.item
            height: cell.body ? cell.body.height : 0
            tv: root.model.tv
            reducedMotion: KitStyle.reducedMotion
            handlesFirstRowUp: cell.index === 0
            onFirstRowUp: root.focusFilterHeader()
            opacity: cell.shown
            transform: Translate { y: (1 - cell.shown) * 24 }
            NumberAnimation on shown {
                id: entrance
                running: false
                from: 0
                to: 1
                easing.type: Easing.OutCubic
            }
            Component.onCompleted: {
                if (root.model.animatesIn(cell.index, KitStyle.reducedMotion)) {
                    entrance.duration = root.model.entranceMs(cell.index)
                    cell.shown = 0
                    entrance.start()
                }
            }

            // One of the four kinds of entry; only its loader is active.
            Loader {
                id: contentBody
                width: cell.width
                active: cell.entry === CategoryListRows.Entry.content
                sourceComponent: ContentRow {
                    width: cell.width
                    row: cell.row as ContentRowModel
                }
            }
            Loader {
                id: watchingBody
                width: cell.width
                active: cell.entry === CategoryListRows.Entry.continueWatching
                sourceComponent: ContinueWatchingRow {
                    width: cell.width
                    row: cell.row as ContinueWatchingRowModel
                }
            }
            Loader {
                id: categoryBody
                width: cell.width
                active: cell.entry === CategoryListRows.Entry.category
                sourceComponent: LazyCategoryRow {
                    width: cell.width
                    list: root.model
                    categoryId: cell.categoryId
                    categoryType: cell.categoryType
                }
            }
            Loader {
                id: managerBody
                width: cell.width
                active: cell.entry === CategoryListRows.Entry.manager
                sourceComponent: Item {
                    width: cell.width
                    height: managerButton.implicitHeight + 32
                    OmbrixTextButton {
                        id: managerButton
                        objectName: "manageCategoriesEntry"
                        anchors.centerIn: parent
                        glyph: Glyphs.list
                        text: root.model.managerLabel
                        onClicked: manager.openFor(root.model.contentKind)
                    }
                }
            }
        }
    }

    ManageCategoriesSheet {
        id: manager
        appContent: root.model.content
    }
}
