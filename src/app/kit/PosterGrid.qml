pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// The scrolling poster grid of a page: the page's own vertical scroll, its
// `header` above the cards and its `footer` below them, the cards made
// lazily at the responsive column count for its width and kept (by the
// model's row inserts) while pages are appended. `cards.columns` follows
// the columns; `cardFocused` and `cardFocusLost` report the focus. Arrow
// keys walk the cards and the view keeps the current one
// shown; `nearEnd` runs whenever less than twice the view's height remains
// below what is shown, and `scrolled` reports the distance left below
// what is shown on every move.
GridView {
    id: root
    required property ChannelCardsModel cards
    property real spacing: 12
    property real rowSpacing: root.spacing
    property real sidePadding: 12
    property real cardScale: 1
    readonly property real gridWidth: root.width - 2 * root.sidePadding
    readonly property int columns: Math.max(1, Responsive.gridCrossAxisCount(root.gridWidth, root.cardScale))
    // The shared content-grid tile: the columns share the width less the
    // gaps; the height is the 2:3 artwork and the two-line title footer.
    readonly property contentGridTile tile: Responsive.contentGridTile(
        root.gridWidth, root.columns, root.spacing, root.rowSpacing, Theme.textScale)
    readonly property real cardWidth: root.tile.width
    readonly property real cardHeight: root.tile.height
    signal cardFocused(int index, Item card)
    signal cardFocusLost(int index)
    signal nearEnd()
    signal scrolled(real remaining)

    function focusCard(index: int): bool {
        if (index < 0 || index >= root.count) return false
        root.currentIndex = index
        root.positionViewAtIndex(index, GridView.Contain)
        const item = root.itemAtIndex(index)
        if (item) item.forceActiveFocus(Qt.OtherFocusReason)
        return item !== null
    }

    // The view lays out as many cells as fit between its margins; each
    // cell holds a card and the spacing after it, so the last cell's
    // spacing reaches into the right padding. A hair off the cell width
    // keeps rounding from dropping the last column.
    leftMargin: root.sidePadding
    rightMargin: root.sidePadding - root.spacing
    cellWidth: root.tile.crossAxisStride - 0.001
    cellHeight: root.tile.mainAxisStride
    keyNavigationEnabled: true
    boundsBehavior: Flickable.StopAtBounds
    reuseItems: false
    model: root.cards
    // The view makes at once every appended card that falls in its cache
    // band, inside the append's frame. The band is lifted while a page goes
    // in at the end and given back once the view has laid the page out:
    // those cards are then made over the following frames.
    readonly property int cacheBand: 320
    property bool bandLifted: false
    cacheBuffer: root.cacheBand
    function restoreCacheBand() { root.cacheBuffer = root.cacheBand - root.displayMarginEnd }
    // It also makes at once the cards of most of a row past its bottom
    // edge, out of sight. While a page goes in at the end, the view's end
    // margin is pulled up to just above the first row that starts below the
    // edge (the band grown by as much), so that row is made with the band
    // over the following frames; the margin is given back as soon as the
    // view moves, is resized or its list changes otherwise.
    property bool rowHeldBack: false
    property real heldBackY: 0
    function holdBackRowBelow(first: int) {
        const viewBottom = root.contentY + root.height
        const row = Math.max(Math.ceil(viewBottom / root.cellHeight),
                             Math.floor((first - 1) / root.columns) + 1)
        // A fraction of a row above that row's top: the view's fill rule
        // then stops short of it and still makes the rows above it.
        const margin = Math.round(row * root.cellHeight - viewBottom - root.cellHeight
                                  + root.cellHeight / (2 * (root.columns + 1)))
        root.heldBackY = root.contentY
        root.rowHeldBack = margin < 0
        root.displayMarginEnd = Math.min(0, margin)
    }
    function releaseRowBelow() {
        if (!root.rowHeldBack) return
        root.rowHeldBack = false
        root.displayMarginEnd = 0
        if (!root.bandLifted) root.cacheBuffer = root.cacheBand
    }
    Connections {
        target: root.cards
        function onRowsInserted(parent: var, first: int, last: int) {
            if (first > 0 && last === root.cards.count - 1) {
                root.holdBackRowBelow(first)
                root.bandLifted = true
                root.cacheBuffer = 0
            } else {
                root.releaseRowBelow()
            }
        }
        function onRowsRemoved() { root.releaseRowBelow() }
        function onRowsMoved() { root.releaseRowBelow() }
        function onModelReset() { root.releaseRowBelow() }
        // The list may be shown by other views too: only this view's cards.
        function onCardFocused(index: int, card: Item) {
            if (!card || card.parent !== root.contentItem) return
            root.currentIndex = index
            root.cardFocused(index, card)
        }
        function onCardFocusLost(index: int, card: Item) {
            if (card && card.parent === root.contentItem) root.cardFocusLost(index)
        }
    }
    onCountChanged: {
        if (root.bandLifted) {
            root.bandLifted = false
            Qt.callLater(root.restoreCacheBand)
        }
    }
    onWidthChanged: root.releaseRowBelow()
    // The list may come later than the view (a search's results).
    function tellColumns() { if (root.cards) root.cards.columns = root.columns }
    onColumnsChanged: root.tellColumns()
    onCardsChanged: root.tellColumns()
    Component.onCompleted: root.tellColumns()
    // While the view lays out an appended page it moves its content before
    // it grows it: measured at once, the end would seem as near as before
    // the page came and ask for the page after. The end is measured once
    // the layout that moved or grew the view is done.
    onContentYChanged: {
        if (Math.abs(root.contentY - root.heldBackY) >= 0.5) root.releaseRowBelow()
        Qt.callLater(root.checkEnd)
    }
    onContentHeightChanged: Qt.callLater(root.checkEnd)
    onHeightChanged: {
        root.releaseRowBelow()
        Qt.callLater(root.checkEnd)
    }
    function checkEnd() {
        const remaining = Math.max(0, root.contentHeight + root.originY - root.height - root.contentY)
        if (root.height <= 0) return
        root.scrolled(remaining)
        if (remaining < 2 * root.height) root.nearEnd()
    }

    delegate: ChannelCard {
        id: card
        objectName: "gridCard-" + index
        cards: root.cards
        width: root.cardWidth
        focus: GridView.isCurrentItem
    }
}
