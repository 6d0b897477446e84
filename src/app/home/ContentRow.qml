import QtQuick
import QtQuick.Window
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Home

// A titled row of item cards: the header (with "See All" off TV), then the
// cards at their fixed extent and, on TV, a see-all card after the last
// one. `row` (ContentRowModel) holds the items, the see-all and the taps.
Column {
    id: section
    required property ContentRowModel row
    // A map of the row's sizes from its model (width, heights, padding).
    readonly property var sizes: section.Window.window
        ? section.row.layout(section.CardScaleScope.cardScale, section.Window.window.width, section.Window.window.height,
                             Theme.textScale)
        : ({ width: 150, rowHeight: 280, imageHeight: 225, padding: 16, stacked: false })

    SectionHeader {
        width: section.width
        title: section.row.title
        tv: section.row.cards.tv
        showSeeAll: section.row.seeAllInHeader
        stacked: section.sizes.stacked
        horizontalPadding: section.sizes.padding
        onSeeAll: section.row.seeAll()
    }

    FixedWidthCardList {
        id: list
        objectName: "contentRowList"
        width: section.width
        height: section.sizes.rowHeight
        cardWidth: section.sizes.width
        horizontalPadding: section.sizes.padding
        model: section.row.cards
        // The card remembered when the focus left the row (TV: entering the
        // row again goes back to it).
        property int remembered: -1
        // Centring the row in the page is its TvCenteredRow's part. The
        // card that takes the focus first is whichever the move chose; the
        // remembered one takes it over once that move is done.
        onActiveFocusChanged: {
            if (!list.activeFocus)
                list.remembered = section.row.cards.rememberedIndex()
            else if (section.row.cards.tv && list.remembered >= 0)
                Qt.callLater(list.restoreRemembered)
        }
        function restoreRemembered() {
            const target = list.remembered
            if (!list.activeFocus || target < 0 || target >= list.count || target === list.currentIndex)
                return
            list.currentIndex = target
            list.positionViewAtIndex(target, ListView.Contain)
            const item = list.itemAtIndex(target)
            if (item)
                item.forceActiveFocus()
        }
        Component.onCompleted: TvHomeFocusTracker.registerRowScrollController(section.row.rowId, list)
        // The see-all card follows the last card.
        Keys.onPressed: (event) => {
            const next = list.LayoutMirroring.enabled ? Qt.Key_Left : Qt.Key_Right
            if (event.key === next && section.row.seeAllCard && list.footerItem
                    && list.currentIndex === list.count - 1) {
                list.footerItem.focusCard()
                event.accepted = true
            }
        }
        delegate: ChannelCard {
            objectName: "contentCard-" + index
            cards: section.row.cards
            width: section.sizes.width
            focus: ListView.isCurrentItem
            onActiveFocusChanged: if (activeFocus) list.currentIndex = index
        }
        footer: Item {
            width: section.row.seeAllCard ? 12 + section.sizes.width : 0
            height: list.height
            function focusCard() { seeAllFocus.forceActiveFocus() }
            Keys.onPressed: (event) => {
                const previous = list.LayoutMirroring.enabled ? Qt.Key_Right : Qt.Key_Left
                if (event.key === previous && list.currentItem) {
                    list.currentItem.forceActiveFocus()
                    event.accepted = true
                }
            }
            SeeAllCard {
                id: seeAllFocus
                objectName: "seeAllCard"
                x: 12
                visible: section.row.seeAllCard
                enabled: section.row.seeAllCard
                width: section.sizes.width
                cardHeight: section.sizes.imageHeight
                canMoveLeft: section.row.cards.count === 0
                onActivated: section.row.seeAll()
                onMoveLeft: section.row.seeAllCardKey(Qt.Key_Left, false)
            }
        }
    }
}
