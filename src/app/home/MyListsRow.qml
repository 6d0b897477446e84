import QtQuick
import QtQuick.Window
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Home

// The home feed's row of the user's lists: "My Lists" with its see-all
// (a trailing card on TV), one card per list (cover or fallback art, name
// and item count; over the artwork in the large style).
Column {
    id: section
    required property MyListsRowModel row
    // A map of the row's sizes from its model (width, heights, padding).
    readonly property var sizes: section.Window.window
        ? section.row.layout(section.CardScaleScope.cardScale, section.Window.window.width, section.Window.window.height,
                             Theme.textScale)
        : ({ width: 150, rowHeight: 280, imageHeight: 225, padding: 16, stacked: false })

    SectionHeader {
        width: section.width
        title: AppLocalizations.customLists
        tv: section.row.tv
        showSeeAll: !section.row.tv
        stacked: section.sizes.stacked
        horizontalPadding: section.sizes.padding
        onSeeAll: section.row.seeAll()
    }

    FixedWidthCardList {
        id: list
        objectName: "myListsList"
        width: section.width
        height: section.sizes.rowHeight
        cardWidth: section.sizes.width
        horizontalPadding: section.sizes.padding
        model: section.row
        Component.onCompleted: TvHomeFocusTracker.registerRowScrollController(section.row.rowId, list)
        delegate: FocusScope {
            id: card
            required property int index
            required property string name
            required property string countText
            required property string coverUrl
            objectName: "myListCard-" + card.index
            width: section.sizes.width
            height: list.height
            activeFocusOnTab: true
            focus: ListView.isCurrentItem
            Accessible.role: Accessible.Button
            Accessible.name: card.name
            Accessible.onPressAction: section.row.activate(card.index)
            onActiveFocusChanged: if (card.activeFocus) list.currentIndex = card.index
            Keys.onPressed: (event) => {
                if (section.row.keyPressed(card.index, event.key, card.LayoutMirroring.enabled)) {
                    event.accepted = true
                } else if (!event.isAutoRepeat && (event.key === Qt.Key_Select
                           || event.key === Qt.Key_Return || event.key === Qt.Key_Enter)) {
                    section.row.activate(card.index)
                    event.accepted = true
                }
            }

            PressScale {
                width: parent.width
                height: parent.height
                Rectangle {
                    id: art
                    width: parent.width
                    height: section.sizes.imageHeight
                    radius: 12
                    clip: true
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: Qt.rgba(Theme.primary.r, Theme.primary.g,
                                                                   Theme.primary.b, 0.45) }
                        GradientStop { position: 1; color: Theme.card }
                    }
                    Text {
                        anchors.centerIn: parent
                        visible: cover.status !== Image.Ready
                        text: Glyphs.list
                        font.family: Theme.iconFamily
                        font.pixelSize: section.row.tv ? 40 : 30
                        color: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.55)
                        textFormat: Text.PlainText
                        Accessible.ignored: true
                    }
                    Image {
                        id: cover
                        objectName: "myListCover"
                        anchors.fill: parent
                        visible: card.coverUrl.length > 0
                        opacity: 0.8
                        source: card.coverUrl.length > 0 ? NetworkImages.source(card.coverUrl) : ""
                        fillMode: Image.PreserveAspectCrop
                        asynchronous: true
                        cache: false
                    }
                    Rectangle {
                        anchors.fill: parent
                        gradient: Gradient {
                            GradientStop { position: 0; color: "transparent" }
                            GradientStop { position: 0.5; color: Qt.rgba(0, 0, 0, 0.4) }
                            GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.85) }
                        }
                    }
                    Column {
                        objectName: "myListOverlayCaption"
                        visible: section.row.large
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        anchors.margins: 12
                        spacing: 4
                        Text {
                            width: parent.width
                            text: card.name
                            textFormat: Text.PlainText
                            color: "white"
                            font.pixelSize: section.row.tv ? 15 : 13
                            font.weight: Font.Bold
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                        }
                        Text {
                            width: parent.width
                            text: card.countText
                            textFormat: Text.PlainText
                            color: Qt.rgba(1, 1, 1, 0.7)
                            font.pixelSize: 11
                        }
                    }
                    Rectangle {
                        anchors.fill: parent
                        visible: card.activeFocus
                        color: "transparent"
                        radius: 12
                        border.width: section.row.tv ? 3 : 2
                        border.color: Theme.primary
                    }
                }
                Column {
                    objectName: "myListCaption"
                    visible: !section.row.large
                    anchors.top: art.bottom
                    anchors.topMargin: 8
                    width: parent.width
                    spacing: 4
                    Text {
                        width: parent.width
                        text: card.name
                        textFormat: Text.PlainText
                        color: Theme.onSurface
                        font.pixelSize: section.row.tv ? 15 : 13
                        font.weight: Font.Bold
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    Text {
                        width: parent.width
                        text: card.countText
                        textFormat: Text.PlainText
                        color: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.6)
                        font.pixelSize: 11
                    }
                }
            }
            TapHandler {
                onTapped: section.row.activate(card.index)
            }
        }
        footer: Item {
            width: section.row.tv ? 12 + section.sizes.width : 0
            height: list.height
            SeeAllCard {
                objectName: "myListsSeeAll"
                x: 12
                visible: section.row.tv
                enabled: section.row.tv
                width: section.sizes.width
                cardHeight: section.sizes.imageHeight
                onActivated: section.row.seeAll()
            }
        }
    }
}
