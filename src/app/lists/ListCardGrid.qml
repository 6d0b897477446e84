pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Lists

// The card grid of both list tabs: the screen's column rule, cells 3 wide
// for 4 high, 12 apart, inset by the page's padding and 16 above and
// below. Built lazily.
GridView {
    id: grid
    // The cards: maps {id, name, glyph, countText, coverUrl, readOnly, longPress}.
    property var cards: []
    required property CustomListsScreenModel screen
    property real cardScale: 1
    property string lockGlyph
    signal opened(int index)
    signal pressedLong(int index)

    readonly property real inset: Responsive.horizontalPadding(grid.width)
    readonly property int columns: grid.screen.columns(grid.width, grid.cardScale, FocusToolkit.tv)
    leftMargin: grid.inset
    rightMargin: grid.inset
    topMargin: 16
    bottomMargin: 16
    cellWidth: Math.floor((grid.width - 2 * grid.inset) / Math.max(1, grid.columns))
    cellHeight: (grid.cellWidth - 12) / 0.75 + 12
    clip: true
    keyNavigationEnabled: true
    boundsBehavior: Flickable.StopAtBounds
    model: grid.cards
    delegate: FocusScope {
        id: cell
        required property int index
        // A card map of the screen model (see `cards`).
        required property var modelData
        width: grid.cellWidth
        height: grid.cellHeight
        focus: GridView.isCurrentItem
        ListGridCard {
            objectName: "listCard-" + cell.index
            width: cell.width - 12
            height: cell.height - 12
            focus: true
            name: cell.modelData.name
            glyph: cell.modelData.glyph
            countText: cell.modelData.countText
            coverUrl: cell.modelData.coverUrl
            readOnly: cell.modelData.readOnly
            lockGlyph: grid.lockGlyph
            onOpened: grid.opened(cell.index)
            onPressedLong: if (cell.modelData.longPress) grid.pressedLong(cell.index)
            onActiveFocusChanged: if (activeFocus) grid.currentIndex = cell.index
        }
    }
}
