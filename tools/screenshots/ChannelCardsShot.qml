import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// Poster cards with every mark in a grid, then a row of wide and a row of
// large cards (each part alone or both); the grid's second card holds the
// focus.
Rectangle {
    id: root
    property ChannelCardsModel cards
    property ChannelCardsModel wide
    property ChannelCardsModel large
    property bool showGrid: true
    property bool showStyles: true
    readonly property real cardWidth: Responsive.cardWidth(root.width)
    color: Theme.scaffoldBackground

    Flickable {
        anchors.fill: parent
        contentHeight: column.height + 40
        interactive: false
        Column {
            id: column
            x: 16
            y: 16
            width: root.width - 32
            spacing: 24
            GridView {
                id: grid
                visible: root.showGrid
                width: parent.width
                cellWidth: root.cardWidth + 14
                cellHeight: root.cardWidth * 1.5 + 70
                height: Math.ceil(count / Math.max(1, Math.floor(width / cellWidth))) * cellHeight
                interactive: false
                focus: true
                currentIndex: 1
                model: root.cards
                delegate: ChannelCard {
                    cards: root.cards
                    width: root.cardWidth
                    focus: root.cards.tv && GridView.isCurrentItem
                }
            }
            ListView {
                visible: root.showStyles
                width: parent.width
                height: contentItem.childrenRect.height
                orientation: ListView.Horizontal
                spacing: 12
                interactive: false
                model: root.wide
                delegate: ChannelCard { cards: root.wide }
            }
            ListView {
                visible: root.showStyles
                width: parent.width
                height: contentItem.childrenRect.height
                orientation: ListView.Horizontal
                spacing: 12
                interactive: false
                model: root.large
                delegate: ChannelCard { cards: root.large }
            }
        }
    }
}
