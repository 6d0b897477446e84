pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Search

// One type of results as a horizontal row of poster cards. Scrolling near
// the row's end, or focusing one of its last five cards, asks for the next
// page; the previous arrow on the first card goes back to the TV keyboard
// (the card model's part).
Column {
    id: section
    required property SearchScreenModel model
    required property ChannelCardsModel cards
    required property int kind  // SearchView.Section
    property string title
    property string glyph
    readonly property real windowWidth: section.Window.window ? section.Window.window.width : section.width
    property real cardScale: 1
    readonly property real cardWidth: Responsive.cardWidth(section.windowWidth, section.cardScale)

    // Its place in the section list: the later, the longer it takes to
    // come in (once, the first time it shows).
    property int entryIndex: 0
    property real entrance: 1
    property bool entered: false
    opacity: section.entrance
    transform: Translate { y: 20 * (1 - section.entrance) }
    onVisibleChanged: {
        if (!section.visible || section.entered) return
        section.entered = true
        if (!KitStyle.reducedMotion) entranceAnimation.restart()
    }
    NumberAnimation {
        id: entranceAnimation
        target: section
        property: "entrance"
        from: 0
        to: 1
        duration: 300 + 80 * section.entryIndex
        easing.type: Easing.OutCubic
    }

    function focusFirst() { list.currentIndex = 0; if (list.currentItem) list.currentItem.forceActiveFocus() }

    SearchSectionHeader {
        width: section.width
        glyph: section.glyph
        title: section.title
    }
    FixedWidthCardList {
        id: list
        objectName: "searchRow-" + section.kind
        width: section.width
        height: Responsive.contentRowHeight(section.windowWidth, section.cardScale, Theme.textScale)
        cardWidth: section.cardWidth
        horizontalPadding: 16
        model: section.cards
        onContentXChanged: if (list.contentWidth > list.width) section.model.rowScrolled(list.maxOffset - list.contentX)
        delegate: ChannelCard {
            id: card
            objectName: "searchCard-" + section.kind + "-" + card.index
            cards: section.cards
            width: section.cardWidth
            focus: card.ListView.isCurrentItem
            onActiveFocusChanged: if (card.activeFocus) {
                list.currentIndex = card.index
                FocusToolkit.ensureVerticalFocusVisible(card)
                section.model.cardFocused(section.kind, card.index)
            }
        }
    }
}
