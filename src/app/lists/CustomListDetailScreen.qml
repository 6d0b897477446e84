import QtQuick
import QtQuick.Controls
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Lists

// "/lists/:listId": one own list's items as a poster grid that grows page
// by page, with reorder, share (focused first) and more in the app bar,
// and the read-only banner for a list managed on Trakt. Escape and Back
// leave.
Page {
    id: page
    objectName: "customListDetailScreen"
    // The router's entry: a map of the route's fields (RouterModel), so a var.
    property var entry: ({})
    property RouterModel router
    readonly property AppContent app: StartupGate.content as AppContent
    property CustomListDetailModel model: CustomListDetailModel {
        content: page.app
        listId: page.entry.args && page.entry.args.id !== undefined ? String(page.entry.args.id) : ""
        routeTitle: page.entry.args && page.entry.args.title !== undefined ? String(page.entry.args.title) : "List"
    }
    readonly property bool tv: FocusToolkit.tv
    focus: true
    background: Rectangle { color: Theme.scaffoldBackground }

    function leave() { if (page.router && !page.router.pop()) page.router.go("/lists") }
    Keys.onEscapePressed: page.leave()
    Keys.onBackPressed: page.leave()

    Connections {
        target: page.model
        function onShareDialogRequested() {
            const dialog = shareComponent.createObject(page, { "model": page.model })
            dialog.closed.connect(() => dialog.destroy())
            dialog.open()
        }
        function onReorderRequested(listId: string, title: string) {
            const screen = reorderComponent.createObject(page, { "listId": listId, "title": title })
            screen.closed.connect(() => screen.destroy())
            screen.open()
        }
    }
    Component {
        id: shareComponent
        ShareListDialog {}
    }
    Component {
        id: reorderComponent
        ListReorderScreen {}
    }

    header: OmbrixAppBar {
        title: page.model.title
        canGoBack: true
        onBackRequested: page.leave()
        OmbrixIconButton {
            objectName: "listReorder"
            visible: page.model.showReorder
            glyph: page.model.reorderGlyph
            label: AppLocalizations.reorder
            onClicked: page.model.reorder()
        }
        TvFocusable {
            id: shareFocus
            objectName: "listShare"
            visible: page.model.showShare
            width: shareButton.implicitWidth
            height: shareButton.implicitHeight
            autofocus: true
            focus: true
            borderRadius: 12
            onSelect: page.model.share()
            OmbrixIconButton {
                id: shareButton
                anchors.fill: parent
                focusPolicy: Qt.NoFocus
                glyph: page.model.shareGlyph
                label: AppLocalizations.shareList
                busy: page.model.sharing
                onClicked: page.model.share()
            }
        }
        TvFocusable {
            objectName: "listMore"
            visible: page.model.showMore
            width: moreButton.implicitWidth
            height: moreButton.implicitHeight
            borderRadius: 12
            defaultDecoration: !page.tv
            onSelect: page.model.openMenu()
            OmbrixIconButton {
                id: moreButton
                anchors.fill: parent
                focusPolicy: Qt.NoFocus
                glyph: page.model.moreGlyph
                label: AppLocalizations.moreActions
                onClicked: page.model.openMenu()
            }
        }
    }

    Rectangle {
        id: banner
        objectName: "listReadOnlyBanner"
        anchors.left: parent.left
        anchors.right: parent.right
        visible: page.model.readOnly
        height: visible ? bannerText.implicitHeight + 24 : 0
        color: Theme.surfaceContainerHigh
        OmbrixIcon {
            id: lock
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            glyph: Glyphs.lockKeyhole
            size: 18
            color: Theme.mutedText
        }
        Text {
            id: bannerText
            anchors.left: lock.right
            anchors.leftMargin: 12
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            text: AppLocalizations.listReadOnlyExplain
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.bodyMedium.font
            color: Theme.text
        }
    }

    Item {
        id: area
        anchors.top: banner.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        SkeletonGridScreen {
            anchors.fill: parent
            visible: page.model.kind === ListsView.Kind.loading
        }
        ErrorState {
            anchors.centerIn: parent
            visible: page.model.kind === ListsView.Kind.failed
            message: AppLocalizations.failedToLoadListItems
            glyph: page.model.errorGlyph
            hasRetry: true
            onRetry: page.model.retry()
        }
        EmptyState {
            objectName: "listEmpty"
            anchors.centerIn: parent
            visible: page.model.kind === ListsView.Kind.empty
            glyph: Glyphs.list
            title: AppLocalizations.emptyList
            message: AppLocalizations.addItemsFromDetails
        }
        PosterGrid {
            id: grid
            objectName: "listItemsGrid"
            anchors.fill: parent
            anchors.margins: 4
            visible: page.model.kind === ListsView.Kind.content && page.model.cards !== null
            cards: page.model.cards
            spacing: 10
            sidePadding: 16
            cardScale: page.app ? page.app.cardScale : 1
            onNearEnd: page.model.scrolled(grid.contentHeight, grid.contentY - grid.originY, grid.height)
            onCountChanged: Qt.callLater(() => page.model.filled(grid.columns))
            onVisibleChanged: Qt.callLater(() => page.model.filled(grid.columns))
            footer: Item {
                width: grid.gridWidth
                height: page.model.hasMore ? 72 : 16
                OmbrixCircularProgress {
                    anchors.centerIn: parent
                    width: 24
                    height: 24
                    visible: page.model.hasMore && !page.model.loadMoreFailed
                }
                OmbrixTextButton {
                    objectName: "listMoreRetry"
                    anchors.centerIn: parent
                    visible: page.model.hasMore && page.model.loadMoreFailed
                    text: AppLocalizations.retry
                    onClicked: page.model.loadMore()
                }
            }
        }
    }

    ListActionsHost {
        anchors.fill: parent
        actions: page.model.actions
    }
}
