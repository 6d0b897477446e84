import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Catalogue

// One category of a catalogue tab: its name (and off TV a "See All" link)
// above a sideways-scrolling row of poster cards; on TV the row ends with a
// see-all card instead. Shift + wheel scrolls the row.
Column {
    id: root
    required property CategoryRowModel model
    readonly property bool tv: root.model.tv
    // A map of numbers from the model (width, rowHeight, padding).
    readonly property var sizes: root.model.layout(root.CardScaleScope.cardScale, root.Window.width > 0 ? root.Window.width : root.width,
                                                   root.Window.height > 0 ? root.Window.height : 800,
                                                   Theme.textScale)
    readonly property alias row: row
    width: parent ? parent.width : 800
    spacing: 0

    Item {
        width: root.width
        height: heading.implicitHeight + 30
        Text {
            id: heading
            objectName: "categoryRowName"
            anchors.left: parent.left
            anchors.leftMargin: root.sizes.padding
            y: 20
            width: parent.width - root.sizes.padding - (seeAll.visible ? seeAll.width : 0) - (root.sizes.padding - 4)
            text: root.model.name
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.family: Theme.titleMedium.font.family
            font.pixelSize: root.tv ? 20 : Theme.titleMedium.font.pixelSize
            font.weight: Font.Bold
            font.letterSpacing: -0.3
            color: Theme.text
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        FocusScope {
            id: seeAll
            objectName: "categorySeeAll"
            visible: !root.tv
            anchors.right: parent.right
            anchors.rightMargin: root.sizes.padding - 4
            anchors.verticalCenter: heading.verticalCenter
            width: seeAllRow.implicitWidth + 12
            height: 32
            activeFocusOnTab: true
            Accessible.role: Accessible.Button
            Accessible.name: root.model.seeAllLabel
            Keys.onPressed: (event) => {
                if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Select) {
                    root.model.seeAll()
                    event.accepted = true
                }
            }
            Rectangle {
                anchors.fill: parent
                radius: 8
                color: "transparent"
                border.width: seeAll.activeFocus ? 2 : 0
                border.color: Theme.primary
                Behavior on border.width { NumberAnimation { duration: 200 } }
            }
            Row {
                id: seeAllRow
                anchors.centerIn: parent
                opacity: seeAll.activeFocus ? 1 : 0.8
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: AppLocalizations.seeAll
                    textFormat: Text.PlainText
                    font.pixelSize: 13 * Theme.textScale
                    font.weight: Font.DemiBold
                    color: Theme.primary
                }
                OmbrixIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: Glyphs.chevronRight
                    size: 18
                    color: Theme.primary
                }
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: root.model.seeAll()
            }
        }
    }
    HorizontalScrollView {
        id: row
        objectName: "categoryRowCards"
        width: root.width
        height: root.sizes.rowHeight
        leftMargin: root.sizes.padding
        rightMargin: root.sizes.padding
        spacing: 12
        focus: true
        keyNavigationEnabled: true
        model: root.model.cards
        // On TV the next arrow goes on from the last card to the see-all card.
        Keys.onPressed: (event) => {
            const next = row.LayoutMirroring.enabled ? Qt.Key_Left : Qt.Key_Right
            if (root.tv && event.key === next && row.currentIndex === row.count - 1 && row.footerItem) {
                row.footerItem.forceActiveFocus(Qt.OtherFocusReason)
                row.positionViewAtEnd()
                event.accepted = true
            }
        }
        delegate: ChannelCard {
            id: card
            objectName: "rowCard-" + index
            cards: root.model.cards
            width: root.sizes.width
            focus: ListView.isCurrentItem
            onActiveFocusChanged: if (card.activeFocus) row.currentIndex = card.index
        }
        footer: FocusScope {
            width: root.tv ? root.sizes.width + 12 : 0
            height: root.sizes.rowHeight
            SeeAllCard {
                objectName: "categorySeeAllCard"
                x: 12
                visible: root.tv
                width: root.sizes.width
                focus: true
                canMoveLeft: row.count > 0
                onActivated: root.model.seeAll()
                onMoveLeft: {
                    row.currentIndex = row.count - 1
                    row.currentItem.forceActiveFocus(Qt.OtherFocusReason)
                }
            }
        }
    }
}
