import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Live

// The channels of one entry of the live tab on its feed model: the loading,
// error, waiting and empty states, the tiles as a list or a grid (the
// progress indicator last while more pages exist) and, while the
// favourites are reordered, the reorder list. Arrows move over the tiles,
// Enter opens, the context-menu key opens the quick actions.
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
    // Each entry keeps its scroll place in the live pages' offset store.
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
    Binding { target: root.feed.tiles; property: "tickersEnabled"; value: root.pageActive }

    SkeletonCatalogueList {
        anchors.fill: parent
        visible: root.feed.status === LiveTabFeedModel.Status.loading
    }
    ErrorState {
        objectName: "liveTabFeedError"
        anchors.fill: parent
        visible: root.feed.status === LiveTabFeedModel.Status.failed
        message: root.feed.kind === LiveTabFeedModel.Kind.favorites ? AppLocalizations.failedToLoadContent
                                                                    : AppLocalizations.failedToLoadCategory
        hasRetry: true
        onRetry: root.feed.retry()
    }
    EmptyState {
        objectName: "liveTabFeedEmpty"
        anchors.fill: parent
        visible: root.feed.status === LiveTabFeedModel.Status.empty
        glyph: root.feed.kind === LiveTabFeedModel.Kind.favorites ? Glyphs.star : Glyphs.tv
        title: root.feed.kind === LiveTabFeedModel.Kind.favorites ? AppLocalizations.noFavorites
                                                                  : AppLocalizations.noLiveChannels
        message: root.feed.kind === LiveTabFeedModel.Kind.favorites ? AppLocalizations.noLiveFavoritesHint
                                                                    : AppLocalizations.addSourceWithLive
    }
    LiveTabWaitingCard {
        anchors.fill: parent
        visible: root.feed.status === LiveTabFeedModel.Status.waiting
        title: root.feed.waitingTitle
        body: root.feed.waitingBody
        pills: root.feed.waitingPills
        contentSyncing: root.feed.waitingContent
        reducedMotion: root.reducedMotion
    }

    readonly property bool showsTiles: root.feed.status === LiveTabFeedModel.Status.ready && !root.feed.reordering

    // The progress indicator after the last tile while more pages exist.
    Component {
        id: moreIndicator
        Item {
            width: list.width
            height: root.feed.hasMore ? 72 + root.bottomInset + 86 : root.bottomInset + 86
            OmbrixCircularProgress {
                objectName: "liveTabFeedMore"
                visible: root.feed.hasMore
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
        visible: root.showsTiles && !root.feed.grid && !root.feed.guide
        focus: visible
        clip: true
        cacheBuffer: 1200
        reuseItems: true
        keyNavigationEnabled: true
        highlightMoveDuration: root.reducedMotion ? 0 : 150
        boundsBehavior: Flickable.StopAtBounds
        model: list.visible ? root.feed.tiles : null
        footer: moreIndicator
        delegate: LiveChannelTile {
            tiles: root.feed.tiles
            width: ListView.view.width
            focus: ListView.isCurrentItem
        }
        onContentYChanged: root.feed.scrolled(list.contentHeight - list.contentY - list.height, list.height)
        onCountChanged: root.feed.scrolled(list.contentHeight - list.contentY - list.height, list.height)
        onMovementEnded: root.recordOffset(list, "/live_channels_scroll")
        onVisibleChanged: if (list.visible) Qt.callLater(() => root.restoreOffset(list, "/live_channels_scroll"))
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
        visible: root.showsTiles && root.feed.grid
        focus: visible
        clip: true
        cacheBuffer: 1200
        reuseItems: true
        keyNavigationEnabled: true
        boundsBehavior: Flickable.StopAtBounds
        cellWidth: Math.floor(grid.width / Math.max(1, root.feed.columns))
        cellHeight: root.feed.cellHeight
        model: grid.visible ? root.feed.tiles : null
        footer: moreIndicator
        delegate: LiveChannelTile {
            tiles: root.feed.tiles
            width: GridView.view.cellWidth
            height: GridView.view.cellHeight
            focus: GridView.isCurrentItem
        }
        onContentYChanged: root.feed.scrolled(grid.contentHeight - grid.contentY - grid.height, grid.height)
        onCountChanged: root.feed.scrolled(grid.contentHeight - grid.contentY - grid.height, grid.height)
        onMovementEnded: root.recordOffset(grid, "/live_channels_grid")
        onVisibleChanged: if (grid.visible) Qt.callLater(() => root.restoreOffset(grid, "/live_channels_grid"))
    }

    // The favourites in reorder mode: logo, title and a grip per row.
    OmbrixReorderableListView {
        id: reorderList
        objectName: "liveTabReorderList"
        anchors.fill: parent
        anchors.topMargin: 6
        visible: root.feed.reordering
        focus: visible
        model: root.feed.reorderRows
        onReordered: (from, to) => root.feed.moveReorderRow(from, to)
        delegate: OmbrixReorderableItem {
            id: row
            required property var modelData  // a reorder row map of the feed model
            width: ListView.view.width
            height: 56
            Row {
                anchors.verticalCenter: parent.verticalCenter
                x: root.inset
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
