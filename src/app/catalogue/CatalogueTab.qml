import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Catalogue

// The Movies or Series tab of the main shell: the filter header (genre
// chips, then the platform cards) over the tab's category rows, or the
// browse grid while a genre or a platform is chosen (the header then leads
// the grid). Pulling either body down past its top, or F5, refreshes. Up from the body goes to the header, "All
// Categories" back to the rows with focus on the genre row. It reports its
// scrolling to the shell and scrolls back to its start on request. What
// shows and every rule is the model's.
FocusScope {
    id: tab
    // Given by the shell's tab slot.
    property int tabIndex: 1
    property QtObject shell: null
    property QtObject tvFocus: null
    // Made by the application content unless given.
    property CatalogueTabModel model: null
    readonly property bool browsing: tab.model !== null && tab.model.browseMode
    objectName: tab.tabIndex === 2 ? "seriesTab" : "moviesTab"
    focus: true

    Component.onCompleted: {
        const app = tab.model ? null : StartupGate.content as AppContent
        if (app) tab.model = app.createCatalogueTabModel(tab.tabIndex === 2 ? "series" : "movie", tab)
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.scaffoldBackground
    }
    TvCatalogueFocusController { id: focusCtl }
    readonly property alias focusController: focusCtl

    // The page's own scroll view: the rows' list or the grid.
    function view(): Flickable {
        if (tab.browsing) return browseBody.item as Flickable
        const rows = rowsBody.item
        return rows ? rows.list : null
    }
    function scrollToStart() {
        const v = tab.view()
        if (v && v.contentY !== v.originY) v.positionViewAtBeginning()
    }
    function scrollToTop() { tab.scrollToStart() }
    function focusFilterHeader() {
        tab.scrollToStart()
        focusCtl.focusAboveClearFilter()
    }

    // The content entry handed to the shell after the frame: the clear
    // filter button while browsing, else the genre row.
    readonly property Item entryNode: tab.browsing ? focusCtl.clearFilterNode : focusCtl.genreFilterNode
    onEntryNodeChanged: Qt.callLater(tab.registerEntry)
    function registerEntry() {
        if (tab.tvFocus && tab.model) tab.tvFocus.registerContentEntry(tab.model.menuItem, tab.entryNode)
    }
    Component.onDestruction: if (tab.tvFocus && tab.model) tab.tvFocus.registerContentEntry(tab.model.menuItem, null)

    // A body switch rebuilds the header: focus follows into the new one.
    property bool hadFocus: false
    onBrowsingChanged: {
        const focused = tab.hadFocus || tab.activeFocus
        tab.scrollToStart()
        if (focused) Qt.callLater(() => tab.browsing ? focusCtl.focusGenre() : focusCtl.restoreAfterFilterRemoval())
    }
    onActiveFocusChanged: if (tab.activeFocus) tab.hadFocus = true

    Connections {
        target: tab.model
        function onMoveToMenu() { if (tab.tvFocus) tab.tvFocus.moveLeftToMenu() }
        function onFocusFilterHeader() { tab.focusFilterHeader() }
    }
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_F5 && tab.model) {
            tab.model.refresh()
            event.accepted = true
        }
    }

    // The filter header; one instance in the shown body.
    Component {
        id: filterHeader
        Column {
            id: headerColumn
            width: parent ? parent.width : 0
            spacing: 8
            onActiveFocusChanged: if (headerColumn.activeFocus && FocusToolkit.tv) tab.scrollToStart()
            GenreFilterChips {
                id: genres
                objectName: "genreChips"
                width: parent.width
                chips: tab.model.chips
                focusPlatforms: () => focusCtl.focusPlatform()
                onChipFocused: (chip) => focusCtl.rememberGenre(chip)
                Keys.onUpPressed: (event) => { event.accepted = true }
            }
            PlatformCardsSlider {
                id: platforms
                objectName: "platformCards"
                width: parent.width
                slider: tab.model.platforms
                contentType: tab.model.contentType
                moveUp: () => focusCtl.focusGenre()
                moveDown: tab.browsing ? () => focusCtl.focusClearFilter() : () => tab.focusBody()
                onCardFocused: (card) => focusCtl.rememberPlatform(card)
            }
            Component.onCompleted: {
                focusCtl.genreFilterNode = genres
                focusCtl.platformFilterNode = platforms
            }
        }
    }
    function holds(ancestor: Item, item: Item): bool {
        for (let p = item; p; p = p.parent) if (p === ancestor) return true
        return false
    }
    // Down from the header outside browsing: the first card of the first row.
    function focusBody(): bool {
        const rows = rowsBody.item
        if (!rows || !rows.list || rows.list.count === 0) return false
        rows.list.positionViewAtBeginning()
        for (let i = 0; i < rows.list.count; ++i) {
            const entry = rows.list.itemAtIndex(i)
            if (!entry || entry.height <= 0) continue
            const target = entry.nextItemInFocusChain(true)
            if (target && tab.holds(entry, target)) {
                target.forceActiveFocus(Qt.TabFocusReason)
                return true
            }
        }
        rows.list.forceActiveFocus(Qt.TabFocusReason)
        return true
    }

    // The page's card scale: the one around the tab, made smaller when one
    // row of cards would not fit the tab's height.
    CardScaleScope {
        id: fitted
        objectName: "catalogueCardScale"
        anchors.fill: parent
        cardScale: tab.model ? tab.model.fittedCardScale(tab.CardScaleScope.cardScale,
                                                         tab.Window.width > 0 ? tab.Window.width : tab.width,
                                                         tab.height, Theme.textScale)
                             : tab.CardScaleScope.cardScale

        Loader {
            id: rowsBody
            anchors.fill: parent
            active: tab.model !== null && !tab.browsing
            focus: !tab.browsing
            sourceComponent: Item {
                readonly property alias list: rows.list
                Loader {
                    id: header
                    x: Responsive.horizontalPadding(tab.width)
                    width: parent.width - 2 * x
                    y: 8
                    sourceComponent: filterHeader
                    focus: true
                    Keys.onDownPressed: (event) => { event.accepted = tab.focusBody() }
                }
                CatalogueCategoryList {
                    id: rows
                    objectName: "catalogueRows"
                    anchors.top: header.bottom
                    anchors.topMargin: 8
                    anchors.bottom: parent.bottom
                    width: parent.width
                    model: tab.model.categories
                    pullable: true
                    onFocusFilterHeader: tab.focusFilterHeader()
                }
                PullToRefresh {
                    objectName: "catalogueRowsPull"
                    view: rows.list
                    y: rows.y
                    refreshing: tab.model.refreshing
                    onTriggered: tab.model.refresh()
                }
                Connections {
                    target: rows.list
                    function onContentYChanged() {
                        if (tab.shell) tab.shell.feedScrolled(tab.tabIndex, rows.list.contentY - rows.list.originY, rows.list.moving)
                    }
                }
            }
        }
        Loader {
            id: browseBody
            anchors.fill: parent
            active: tab.model !== null && tab.browsing && tab.model.browse !== null
            focus: tab.browsing
            sourceComponent: BrowseView {
                id: grid
                objectName: "catalogueBrowse"
                model: tab.model.browse
                leading: filterHeader
                focusController: focusCtl
                cardScale: fitted.cardScale
                focus: true
                boundsBehavior: Flickable.DragOverBounds
                onContentYChanged: if (tab.shell) tab.shell.feedScrolled(tab.tabIndex, grid.contentY - grid.originY, grid.moving)
            }
        }
        PullToRefresh {
            objectName: "catalogueBrowsePull"
            view: browseBody.item as Flickable
            visible: tab.browsing
            refreshing: tab.model !== null && tab.model.refreshing
            onTriggered: tab.model.refresh()
        }
    }
}
