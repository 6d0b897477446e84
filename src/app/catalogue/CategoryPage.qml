import QtQuick
import QtQuick.Controls
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Catalogue

// "/category/:catId": the items of one category, page by page: the live
// list for a live category, otherwise a poster grid under the count and the
// sort selector. Tapping the title scrolls back to the top (at once under
// reduced motion). Escape and Back leave.
Page {
    id: page
    // The router's entry: a map of the route's fields (RouterModel), so a var.
    property var entry: ({})
    property RouterModel router
    readonly property AppContent app: StartupGate.content as AppContent
    // The entry's route arguments (a map whose keys differ by route), so a var.
    readonly property var args: page.entry.args ? page.entry.args : ({})
    property CategoryPageModel model: CategoryPageModel {
        content: page.app
        categoryId: page.args.catId !== undefined ? String(page.args.catId) : ""
        title: page.args.name !== undefined ? String(page.args.name) : ""
        contentType: page.args.type ? String(page.args.type) : ""
    }
    readonly property bool tv: FocusToolkit.tv
    readonly property bool reducedMotion: StartupGate?.reducedMotion ?? false
    focus: true
    background: Rectangle { color: Theme.scaffoldBackground }

    function leave() { if (page.router && !page.router.pop()) page.router.go("/home") }
    Keys.onEscapePressed: page.leave()
    Keys.onBackPressed: page.leave()
    Component.onCompleted: Qt.callLater(() => page.body() && page.body().forceActiveFocus())

    // The list or grid shown.
    function body(): Flickable {
        if (page.model.live) return liveBody.item ? (liveBody.item as LiveCategoryList).list : null
        return grid
    }
    function scrollToTop() {
        const view = page.body()
        if (!view) return
        if (page.reducedMotion) {
            view.contentY = view.originY - view.topMargin
            return
        }
        toTop.target = view
        toTop.to = view.originY - view.topMargin
        toTop.restart()
    }
    NumberAnimation {
        id: toTop
        property: "contentY"
        duration: 350
        easing.type: Easing.OutCubic
    }

    header: Item {
        implicitHeight: bar.implicitHeight
        OmbrixAppBar {
            id: bar
            anchors.fill: parent
            title: page.model.title
            titleObjectName: "categoryTitle"
            canGoBack: true
            onBackRequested: page.leave()
        }
        // The title (all but the back button) scrolls back to the top.
        MouseArea {
            objectName: "categoryTitleTap"
            anchors.fill: parent
            anchors.leftMargin: 56
            onClicked: page.scrollToTop()
        }
    }

    SkeletonCatalogueList {
        anchors.fill: parent
        visible: page.model.kind === CataloguePage.Kind.loading
    }
    ErrorState {
        objectName: "categoryError"
        anchors.fill: parent
        visible: page.model.kind === CataloguePage.Kind.failed
        message: AppLocalizations.failedToLoadCategory
        hasRetry: true
        onRetry: page.model.retry()
    }

    Loader {
        id: liveBody
        anchors.fill: parent
        active: page.model.live && page.model.liveList !== null
        visible: page.model.kind === CataloguePage.Kind.content
        focus: page.model.live
        sourceComponent: LiveCategoryList {
            model: page.model.liveList
            focus: true
        }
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
        objectName: "categoryGrid"
        anchors.fill: parent
        visible: !page.model.live && page.model.kind === CataloguePage.Kind.content
        enabled: !page.model.live
        cards: page.model.cards
        spacing: 10
        sidePadding: 12
        cardScale: page.app ? page.app.cardScale : 1
        focus: !page.model.live
        onNearEnd: if (page.model.hasMore) page.model.loadMore()
        header: Item {
            property alias sortItem: sort
            width: grid.gridWidth
            height: Math.max(sort.height, 32) + 20
            Text {
                objectName: "categoryCount"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                text: page.model.countText
                textFormat: Text.PlainText
                font.pixelSize: 12 * Theme.textScale
                color: Theme.mutedText
            }
            ContentSortSelector {
                id: sort
                objectName: "categorySort"
                y: 10
                anchors.right: parent.right
                visible: page.model.hasSort
                // Wider for a longer label (German's), up to 60 % of the row.
                width: Math.max(page.tv ? 270 : 205, Math.min(sort.fittingWidth, 0.6 * parent.width))
                model: page.model.sort
                ensureVisibleOnFocus: page.tv
                Keys.onDownPressed: (event) => { event.accepted = grid.focusCard(0) }
            }
        }
        footer: Item {
            width: grid.gridWidth
            height: (more.visible ? 140 : 0) + 16
            LoadingState {
                id: more
                objectName: "categoryMore"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: page.model.hasMore
                compact: true
                title: AppLocalizations.loading
            }
        }
    }
}
