import QtQuick
import QtQuick.Controls
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Stremio

// "/stremio-catalog/:addonId/:type/:catalogId": one add-on catalogue in
// full as a poster grid that grows while the user scrolls. The loading,
// error and empty states stand in for the grid until titles arrive; later
// pages show their progress, or their failure with a retry, under it.
// Escape and Back leave.
Page {
    id: page
    // The router's entry: a map of the route's fields (RouterModel), so a var.
    property var entry: ({})
    property RouterModel router
    readonly property AppContent app: StartupGate.content as AppContent
    // The entry's route arguments (a map whose keys differ by route), so a var.
    readonly property var args: page.entry.args ? page.entry.args : ({})
    property StremioCatalogPageModel model: StremioCatalogPageModel {
        content: page.app
        addonId: page.args.addonId !== undefined ? String(page.args.addonId) : ""
        installation: page.args.installation ? String(page.args.installation) : ""
        type: page.args.type !== undefined ? String(page.args.type) : ""
        catalogId: page.args.catalogId !== undefined ? String(page.args.catalogId) : ""
        title: page.args.title !== undefined ? String(page.args.title) : ""
    }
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

    LoadingState {
        anchors.centerIn: parent
        visible: page.model.state === StremioView.PageState.loading
        title: AppLocalizations.loading
    }
    ErrorState {
        objectName: "stremioCatalogError"
        anchors.centerIn: parent
        visible: page.model.state === StremioView.PageState.failed
        message: AppLocalizations.failedToLoadCategory
        hasRetry: true
        onRetry: page.model.retry()
    }
    EmptyState {
        anchors.centerIn: parent
        visible: page.model.state === StremioView.PageState.empty
        title: AppLocalizations.noResults
    }

    PosterGrid {
        id: grid
        objectName: "stremioCatalogGrid"
        anchors.fill: parent
        visible: page.model.state === StremioView.PageState.content
        cards: page.model.cards
        spacing: 10
        sidePadding: 12
        cardScale: page.app ? page.app.cardScale : 1
        focus: true
        onScrolled: (remaining) => page.model.scrolled(remaining, grid.contentHeight <= grid.height,
                                                       Responsive.isTablet(page.width))
        footer: Item {
            width: grid.gridWidth
            height: (more.visible ? 120 : 0) + (failure.visible ? failure.implicitHeight + 16 : 0) + 16
            LoadingState {
                id: more
                objectName: "stremioCatalogMore"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: page.model.loading
                compact: true
                title: AppLocalizations.loading
            }
            Column {
                id: failure
                objectName: "stremioCatalogFailedBelow"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: page.model.failedBelow
                spacing: 8
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: AppLocalizations.failedToLoadCategory
                    textFormat: Text.PlainText
                    color: Theme.mutedText
                    font.pixelSize: 14 * Theme.textScale
                }
                OmbrixTextButton {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: AppLocalizations.retry
                    onClicked: page.model.retryMore()
                }
            }
        }
    }
}
