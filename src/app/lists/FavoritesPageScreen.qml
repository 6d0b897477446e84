import QtQuick
import QtQuick.Controls
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Lists

// "/favorites": one kind of the profile's favourites (or a fixed list) as
// a poster grid under the count and the order selector, or, when every
// item is a live channel, as a list of channel tiles. Escape and Back
// leave.
Page {
    id: page
    objectName: "favoritesPageScreen"
    // The router's entry: a map of the route's fields (RouterModel), so a var.
    property var entry: ({})
    property RouterModel router
    readonly property AppContent app: StartupGate.content as AppContent
    property FavoritesPageModel model: FavoritesPageModel {
        content: page.app
        title: page.entry.args && page.entry.args.title !== undefined ? String(page.entry.args.title) : ""
        kindFilter: page.entry.args && page.entry.args.kind ? String(page.entry.args.kind) : ""
    }
    readonly property bool tv: FocusToolkit.tv
    focus: true
    background: Rectangle { color: Theme.scaffoldBackground }

    function leave() { if (page.router && !page.router.pop()) page.router.go("/home") }
    Keys.onEscapePressed: page.leave()
    Keys.onBackPressed: page.leave()
    Component.onCompleted: Qt.callLater(() => page.model.kind === FavoritesView.Kind.live ? live.forceActiveFocus() : grid.forceActiveFocus())

    header: OmbrixAppBar {
        title: page.model.title
        canGoBack: true
        onBackRequested: page.leave()
    }

    SkeletonCatalogueList {
        anchors.fill: parent
        visible: page.model.kind === FavoritesView.Kind.loading
    }
    ErrorState {
        anchors.centerIn: parent
        visible: page.model.kind === FavoritesView.Kind.failed
        message: AppLocalizations.failedToLoadContent
        hasRetry: true
        onRetry: page.model.retry()
    }
    EmptyState {
        objectName: "favoritesEmpty"
        anchors.centerIn: parent
        visible: page.model.kind === FavoritesView.Kind.empty
        title: page.model.title
        message: AppLocalizations.noFavorites
    }
    PosterGrid {
        id: grid
        objectName: "favoritesGrid"
        anchors.fill: parent
        visible: page.model.kind === FavoritesView.Kind.grid && page.model.cards !== null
        cards: page.model.cards
        spacing: 10
        sidePadding: 12
        cardScale: page.app ? page.app.cardScale : 1
        focus: true
        header: Item {
            width: grid.gridWidth
            height: sort.height + 16
            Text {
                objectName: "favoritesCount"
                anchors.left: parent.left
                anchors.right: sort.left
                anchors.verticalCenter: sort.verticalCenter
                text: page.model.countText
                textFormat: Text.PlainText
                font.pixelSize: 12 * Theme.textScale
                color: Theme.mutedText
            }
            ContentSortSelector {
                id: sort
                objectName: "favoritesSort"
                y: 8
                anchors.right: parent.right
                // Wider for a longer label (German's), up to 60 % of the row.
                width: Math.max(page.tv ? 270 : 205, Math.min(sort.fittingWidth, 0.6 * parent.width))
                model: page.model.sort
                ensureVisibleOnFocus: page.tv
                Keys.onDownPressed: (event) => { event.accepted = grid.focusCard(0) }
            }
        }
        footer: Item { width: grid.gridWidth; height: 16 }
    }
    ListView {
        id: live
        objectName: "favoritesLiveList"
        anchors.fill: parent
        visible: page.model.kind === FavoritesView.Kind.live && page.model.tiles !== null
        focus: true
        keyNavigationEnabled: true
        boundsBehavior: Flickable.StopAtBounds
        leftMargin: 16
        rightMargin: 16
        spacing: 4
        model: page.model.tiles
        header: Text {
            objectName: "favoritesChannelCount"
            width: live.width - live.leftMargin - live.rightMargin
            topPadding: 12
            bottomPadding: 4
            text: page.model.countText
            textFormat: Text.PlainText
            font.family: Theme.bodySmall.font.family
            font.pixelSize: Theme.bodySmall.font.pixelSize
            font.weight: Font.DemiBold
            color: Theme.mutedText
        }
        delegate: LiveChannelTile {
            objectName: "favoriteTile-" + index
            tiles: page.model.tiles
            width: live.width - live.leftMargin - live.rightMargin
            focus: ListView.isCurrentItem
        }
        footer: Item { width: 1; height: 16 }
    }
}
