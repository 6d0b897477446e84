import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Live

// The channels of one entry of the live tab on its feed model: the loading,
// error, waiting and empty states, the tiles as a list or a grid (the
// progress indicator last while more pages exist) and, while the
// favourites are reordered, the reorder list. Arrows move over the tiles,
// Enter opens, the context-menu key opens the quick actions. A drag past
// the top of the tiles or of the waiting card, or F5, refreshes the feed.
FocusScope {
    id: root
    objectName: "liveTabFeedBody"
    required property LiveTabFeedModel feed
    property bool reducedMotion: false
    property real bottomInset: 0
    property bool pageActive: true
    readonly property real inset: Responsive.horizontalPadding(root.width)
    // The list or grid showing, for the walks and the scroll place.
    readonly property Flickable view: root.feed.grid ? grid : list

    Binding { target: root.feed; property: "width"; value: root.width }
    // Each entry keeps its scroll place in the live pages' offset store: a
    // view records every move once its stored place is applied (a page made
    // afresh, or the view shown again after a mode change, starts there).
    // A page under the player keeps its views and their places as they are.
    readonly property string offsetKey: "live_channels_" + root.feed.entryId
    function recordOffset(view: Flickable, suffix: string) {
        if (typeof LiveScrollOffsets !== "undefined")
            LiveScrollOffsets.record(root.offsetKey + suffix, view.contentY - view.originY)
    }
    function restoreOffset(view: Flickable, suffix: string) {
        if (typeof LiveScrollOffsets === "undefined" || !LiveScrollOffsets.contains(root.offsetKey + suffix))
            return
        view.contentY = view.originY + LiveScrollOffsets.offset(root.offsetKey + suffix, 0)
    }
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_F5) {
            root.feed.refresh()
            event.accepted = true
        }
    }
    Binding { target: root.feed.tiles; property: "tickersEnabled"; value: root.pageActive }
    Connections {
        target: root.feed
        function onOpening(row: int) {
            if (root.listShown) list.currentIndex = row
            else if (root.gridShown) grid.currentIndex = row
        }
    }

    // The states other than the tiles are made only while they show: a
    // chip click then builds the skeleton and the tiles, nothing else.
    Loader {
        anchors.fill: parent
        active: root.feed.status === LiveTabFeedModel.Status.loading
        sourceComponent: SkeletonCatalogueList {}
    }
    Loader {
        anchors.fill: parent
        active: root.feed.status === LiveTabFeedModel.Status.failed
        sourceComponent: ErrorState {
            objectName: "liveTabFeedError"
            message: root.feed.kind === LiveTabFeedModel.Kind.favorites ? AppLocalizations.failedToLoadContent
                                                                        : AppLocalizations.failedToLoadCategory
            hasRetry: true
            onRetry: root.feed.retry()
        }
    }
    Loader {
        anchors.fill: parent
        active: root.feed.status === LiveTabFeedModel.Status.empty
        sourceComponent: EmptyState {
            objectName: "liveTabFeedEmpty"
            glyph: root.feed.kind === LiveTabFeedModel.Kind.favorites ? Glyphs.star : Glyphs.tv
            title: root.feed.kind === LiveTabFeedModel.Kind.favorites ? AppLocalizations.noFavorites
                                                                      : AppLocalizations.noLiveChannels
            message: root.feed.kind === LiveTabFeedModel.Kind.favorites ? AppLocalizations.noLiveFavoritesHint
                                                                        : AppLocalizations.addSourceWithLive
        }
    }
    Loader {
        anchors.fill: parent
        active: root.feed.status === LiveTabFeedModel.Status.waiting
        sourceComponent: Item {
            LiveTabWaitingCard {
                id: waitingCard
                anchors.fill: parent
                title: root.feed.waitingTitle
                body: root.feed.waitingBody
                pills: root.feed.waitingPills
                contentSyncing: root.feed.waitingContent
                reducedMotion: root.reducedMotion
            }
            PullToRefresh {
                objectName: "liveTabWaitingPull"
                view: waitingCard
                displacement: 40
                onTriggered: root.feed.refresh()
            }
        }
    }

    readonly property bool showsTiles: root.feed.status === LiveTabFeedModel.Status.ready && !root.feed.reordering
    // The view each mode shows; its model stays while the page is hidden.
    readonly property bool listShown: root.showsTiles && !root.feed.grid && !root.feed.guide
    readonly property bool gridShown: root.showsTiles && root.feed.grid

    // The progress indicator after the last tile while more pages exist.
    Component {
        id: moreIndicator
        Item {
            width: list.width
            height: root.feed.hasMore ? 72 + root.bottomInset + 86 : root.bottomInset + 86
            OmbrixCircularProgress {
                objectName: "liveTabFeedMore"
                // Shown (and spinning) only once scrolled into view: a
                // spinner off screen would redraw the window every frame.
                visible: root.feed.hasMore && root.view !== null
                         && parent.y < root.view.contentY + root.view.height
                anchors.horizontalCenter: parent.horizontalCenter
                y: 24
            }
        }
    }

    ListView {
        id: list
        objectName: "liveTabList"
        anchors.fill: parent
        anchors.topMargin: 6
        visible: root.listShown
        focus: visible
        clip: true
        // Only the tiles on screen are built.
        cacheBuffer: 0
        reuseItems: true
        keyNavigationEnabled: true
        highlightMoveDuration: root.reducedMotion ? 0 : 150
        boundsBehavior: Flickable.DragOverBounds
        model: root.listShown ? root.feed.tiles : null
        property bool placed: false
        footer: moreIndicator
        delegate: LiveChannelTile {
            tiles: root.feed.tiles
            width: ListView.view.width
            largeMedia: root.feed.largeMedia
            focus: ListView.isCurrentItem
        }
        onContentYChanged: {
            root.feed.scrolled(list.contentHeight - list.contentY - list.height, list.height)
            if (list.placed && root.listShown && list.model !== null && list.count > 0)
                root.recordOffset(list, "/live_channels_scroll")
        }
        onCountChanged: root.feed.scrolled(list.contentHeight - list.contentY - list.height, list.height)
        function place() {
            if (!root.listShown) return
            root.restoreOffset(list, "/live_channels_scroll")
            list.placed = true
        }
        Component.onCompleted: listPlacing.restart()
    }
    // The place is applied once the new model's tiles are laid out (a timer
    // of this page: nothing runs once the page is gone).
    Timer {
        id: listPlacing
        interval: 0
        onTriggered: list.place()
    }
    onListShownChanged: {
        list.placed = false
        if (root.listShown) listPlacing.restart()
    }
    PullToRefresh {
        objectName: "liveTabListPull"
        view: list
        visible: list.visible
        displacement: 40
        onTriggered: root.feed.refresh()
    }

    // Guide mode: the feed's channels on a timeline of their programmes.
    Loader {
        id: guide
        objectName: "liveTabGuide"
        anchors.fill: parent
        anchors.topMargin: 6
        active: root.showsTiles && root.feed.guide !== null
        visible: active
        focus: active
        sourceComponent: LiveEpgGrid {
            model: root.feed.guide
            active: root.pageActive
        }
    }

    GridView {
        id: grid
        objectName: "liveTabGrid"
        anchors.fill: parent
        anchors.topMargin: 6
        anchors.leftMargin: Math.max(0, root.inset - 4)
        anchors.rightMargin: Math.max(0, root.inset - 4)
        visible: root.gridShown
        focus: visible
        clip: true
        cacheBuffer: 0
        reuseItems: true
        keyNavigationEnabled: true
        boundsBehavior: Flickable.DragOverBounds
        property bool placed: false
        cellWidth: Math.floor(grid.width / Math.max(1, root.feed.columns))
        cellHeight: root.feed.cellHeight
        model: root.gridShown ? root.feed.tiles : null
        footer: moreIndicator
        delegate: LiveChannelTile {
            tiles: root.feed.tiles
            width: GridView.view.cellWidth
            height: GridView.view.cellHeight
            largeMedia: root.feed.largeMedia
            focus: GridView.isCurrentItem
        }
        onContentYChanged: {
            root.feed.scrolled(grid.contentHeight - grid.contentY - grid.height, grid.height)
            if (grid.placed && root.gridShown && grid.model !== null && grid.count > 0)
                root.recordOffset(grid, "/live_channels_grid")
        }
        onCountChanged: root.feed.scrolled(grid.contentHeight - grid.contentY - grid.height, grid.height)
        function place() {
            if (!root.gridShown) return
            root.restoreOffset(grid, "/live_channels_grid")
            grid.placed = true
        }
        Component.onCompleted: gridPlacing.restart()
    }
    Timer {
        id: gridPlacing
        interval: 0
        onTriggered: grid.place()
    }
    onGridShownChanged: {
        grid.placed = false
        if (root.gridShown) gridPlacing.restart()
    }
    PullToRefresh {
        objectName: "liveTabGridPull"
        view: grid
        visible: grid.visible
        displacement: 40
        onTriggered: root.feed.refresh()
    }

    // The favourites in reorder mode: logo, title and a grip per row.
    Loader {
        anchors.fill: parent
        anchors.topMargin: 6
        active: root.feed.reordering
        focus: active
        sourceComponent: reorderComponent
    }
    Component {
        id: reorderComponent
        OmbrixReorderableListView {
            id: reorderList
            objectName: "liveTabReorderList"
            focus: true
            model: root.feed.reorderRows
            onReordered: (from, to) => root.feed.moveReorderRow(from, to)
            delegate: OmbrixReorderableItem {
                id: row
                required property var modelData  // a reorder row map of the feed model
                width: ListView.view.width
                height: 56
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.left: parent.left
                    anchors.leftMargin: root.inset
                    spacing: 12
                    Rectangle {
                        width: 40
                        height: 40
                        radius: 4
                        color: Theme.surfaceContainer
                        clip: true
                        Image {
                            id: logo
                            anchors.fill: parent
                            source: NetworkImages.source(row.modelData.logoUrl)
                            sourceSize: Qt.size(80, 80)
                            fillMode: Image.PreserveAspectFit
                            asynchronous: true
                        }
                        OmbrixIcon {
                            anchors.centerIn: parent
                            visible: logo.status !== Image.Ready
                            glyph: Glyphs.tv
                            size: 24
                            color: Theme.mutedText
                        }
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: reorderList.width - 2 * root.inset - 40 - 12 - 48
                        text: row.modelData.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: Theme.onSurface
                    }
                }
            }
        }
    }
}
