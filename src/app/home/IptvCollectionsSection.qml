pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Home

// The home rows of IPTV collections: one row per configuration section
// (its title, then wide cards with the collection's name, count and poster
// fan over its tint); no height without a row.
Column {
    id: section
    required property IptvCollectionsSectionModel collections
    property real textScale: Theme.textScale
    // A card width of its own (0: the row's), for the compact cards.
    property real cardWidth: 0

    Repeater {
        model: section.collections ? section.collections.rows : []
        delegate: Column {
            id: rowView
            // An IptvCollectionRowModel of the section.
            required property var modelData
            readonly property IptvCollectionRowModel row: rowView.modelData as IptvCollectionRowModel
            // The row's measures, a map of the row model's layout.
            readonly property var sizes: rowView.row && rowView.Window.window
                ? rowView.row.layout(rowView.CardScaleScope.cardScale, rowView.Window.window.width, section.textScale)
                : ({ cardWidth: 264, rowHeight: 148.5, padding: 16 })
            objectName: "iptvCollectionRow-" + (rowView.row ? rowView.row.rowKey : "")
            width: section.width

            Text {
                objectName: "iptvCollectionRowTitle"
                width: rowView.width
                leftPadding: rowView.sizes.padding
                rightPadding: rowView.sizes.padding
                topPadding: 24
                bottomPadding: 12
                text: rowView.row ? rowView.row.title : ""
                textFormat: Text.PlainText
                font.family: Theme.titleMedium.font.family
                font.pixelSize: rowView.row && rowView.row.tv ? 20 * section.textScale : Theme.titleMedium.font.pixelSize
                font.weight: Font.Bold
                color: Theme.onSurface
                elide: Text.ElideRight
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }

            FixedWidthCardList {
                id: list
                objectName: "iptvCollectionList"
                width: rowView.width
                height: rowView.sizes.rowHeight
                cardWidth: section.cardWidth > 0 ? section.cardWidth : rowView.sizes.cardWidth
                horizontalPadding: rowView.sizes.padding
                model: rowView.row
                Component.onCompleted: if (rowView.row) TvHomeFocusTracker.registerRowScrollController(rowView.row.rowKey, list)
                delegate: IptvCollectionCard {
                    required property int index
                    required property string collectionId
                    required property string label
                    required property string countText
                    required property string accessibleName
                    required property list<string> posterUrls
                    required property color tint
                    required property bool isLast
                    row: rowView.row
                    cardIndex: index
                    cardId: collectionId
                    labelText: label
                    count: countText
                    accessibleLabel: accessibleName
                    posters: posterUrls
                    tintColor: tint
                    last: isLast
                    width: list.cardWidth
                    height: section.cardWidth > 0 ? section.cardWidth * 9 / 16 : list.height
                    textScale: section.textScale
                    focus: ListView.isCurrentItem
                    onFocusTaken: list.currentIndex = index
                }
            }
        }
    }
}
