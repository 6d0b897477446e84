import QtQuick
import QtQuick.Controls
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Catalogue

// "/recently-added/:type": the films or series of the active sources,
// newest first by default, as a paged poster grid under the count and the
// sort selector. Choosing a sort returns to the top. Escape and Back leave.
Page {
    id: page
    // The router's entry: a map of the route's fields (RouterModel), so a var.
    property var entry: ({})
    property RouterModel router
    readonly property AppContent app: StartupGate.content as AppContent
    property RecentlyAddedPageModel model: RecentlyAddedPageModel {
        content: page.app
        routeType: page.entry.args && page.entry.args.type !== undefined ? String(page.entry.args.type) : "movie"
    }
    readonly property bool tv: FocusToolkit.tv
    focus: true
    background: Rectangle { color: Theme.scaffoldBackground }

    function leave() { if (page.router && !page.router.pop()) page.router.go("/home") }
    Keys.onEscapePressed: page.leave()
    Keys.onBackPressed: page.leave()
    Component.onCompleted: Qt.callLater(() => grid.forceActiveFocus())

    header: OmbrixAppBar {
        title: page.model.title
        canGoBack: true
        onBackRequested: page.leave()
    }

    SkeletonCatalogueList {
        anchors.fill: parent
        visible: page.model.kind === CataloguePage.Kind.loading
    }
    ErrorState {
        anchors.centerIn: parent
        visible: page.model.kind === CataloguePage.Kind.failed
        message: AppLocalizations.failedToLoadContent
        hasRetry: true
        onRetry: page.model.retry()
    }
    EmptyState {
        anchors.centerIn: parent
        visible: page.model.kind === CataloguePage.Kind.empty
        glyph: page.model.routeType === "series" ? Glyphs.tvMinimal : Glyphs.clapperboard
        title: page.model.emptyTitle
        message: page.model.emptyMessage
    }

    Connections {
        target: page.model
        function onScrollToTop() { grid.positionViewAtBeginning() }
        function onHeaderUp() {
            grid.headerItem.sortItem.forceActiveFocus(Qt.OtherFocusReason)
            grid.positionViewAtBeginning()
        }
    }

    PosterGrid {
        id: grid
        objectName: "recentlyAddedGrid"
        anchors.fill: parent
        visible: page.model.kind === CataloguePage.Kind.content
        cards: page.model.cards
        spacing: 10
        sidePadding: 12
        cardScale: page.app ? page.app.cardScale : 1
        focus: true
        onNearEnd: if (page.model.hasMore) page.model.loadMore()
        header: Item {
            property alias sortItem: sort
            width: grid.gridWidth
            height: sort.height + 20
            Text {
                objectName: "recentlyAddedCount"
                anchors.left: parent.left
                anchors.verticalCenter: sort.verticalCenter
                text: page.model.countText
                textFormat: Text.PlainText
                font.pixelSize: 12 * Theme.textScale
                color: Theme.mutedText
            }
            ContentSortSelector {
                id: sort
                objectName: "recentlyAddedSort"
                y: 10
                anchors.right: parent.right
                // Wider for a longer label (German's), up to 60 % of the row.
                width: Math.max(page.tv ? 270 : 205, Math.min(sort.fittingWidth, 0.6 * parent.width))
                model: page.model.sort
                ensureVisibleOnFocus: true
                Keys.onDownPressed: (event) => { event.accepted = grid.focusCard(0) }
            }
        }
        footer: Item {
            width: grid.gridWidth
            height: (more.visible ? 140 : 0) + 16
            LoadingState {
                id: more
                objectName: "recentlyAddedMore"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: page.model.hasMore
                compact: true
                title: AppLocalizations.loading
            }
        }
    }
}
