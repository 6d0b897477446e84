import QtQuick
import QtQuick.Window
import Ombrix.Runtime
import Ombrix.Kit

// The row of titles the user started: the "Continue Watching" heading and
// one card per history row (artwork, progress bar, title, episode tag and
// time left, new-episodes badge, the source's name with several sources).
// `row` (ContinueWatchingRowModel) decides what a tap, a key or a
// secondary click does.
Column {
    id: section
    required property ContinueWatchingRowModel row
    // A map of the row's sizes from its model (width, heights, padding).
    readonly property var sizes: section.Window.window
        ? section.row.layout(section.CardScaleScope.cardScale, section.Window.window.width, section.Window.window.height,
                             Theme.textScale, FocusToolkit.tv)
        : ({ width: 150, imageHeight: 136, rowHeight: 200, padding: 16 })
    readonly property real cardWidth: section.sizes.width
    readonly property real horizontalPadding: section.sizes.padding
    readonly property real artworkHeight: section.sizes.imageHeight
    spacing: 0

    Text {
        objectName: "continueWatchingTitle"
        x: section.horizontalPadding
        width: section.width - 2 * section.horizontalPadding
        topPadding: section.row.wide ? 8 : 24
        bottomPadding: 12
        text: AppLocalizations.continueWatching
        textFormat: Text.PlainText
        color: Theme.onSurface
        font.pixelSize: 18
        font.weight: Font.Bold
        Accessible.role: Accessible.Heading
    }

    FixedWidthCardList {
        id: cards
        objectName: "continueWatchingList"
        width: section.width
        height: section.sizes.rowHeight
        cardWidth: section.cardWidth
        horizontalPadding: section.horizontalPadding
        model: section.row
        delegate: Item {
            id: slot
            required property int index
            required property string title
            required property string episodeTag
            required property string timeLeft
            required property string wideInfo
            required property real progress
            required property bool showProgress
            required property string artworkUrl
            required property bool containArtwork
            required property int newEpisodes
            required property string sourceLine
            required property string accessibleLabel
            width: cards.extent
            height: cards.height

            FocusScope {
                id: card
                objectName: "continueWatchingCard-" + slot.index
                width: section.cardWidth
                height: parent.height
                activeFocusOnTab: true
                focus: slot.ListView.isCurrentItem
                Accessible.role: Accessible.Button
                Accessible.name: slot.accessibleLabel
                Accessible.onPressAction: section.row.tapped(slot.index)
                Keys.onPressed: (event) => {
                    if (section.row.keyPressed(slot.index, event.key, event.isAutoRepeat,
                                               card.LayoutMirroring.enabled))
                        event.accepted = true
                }
                onActiveFocusChanged: if (card.activeFocus) {
                    cards.currentIndex = slot.index
                    section.row.focusGained(slot.index)
                    cards.positionViewAtIndex(slot.index, ListView.Contain)
                }

                Rectangle {
                    id: art
                    width: parent.width
                    height: section.artworkHeight
                    radius: 12
                    color: Theme.card
                    clip: true
                    Text {
                        anchors.centerIn: parent
                        visible: image.status !== Image.Ready
                        text: image.status === Image.Error ? Glyphs.imageOff : Glyphs.clapperboard
                        font.family: Theme.iconFamily
                        font.pixelSize: 28
                        color: Qt.rgba(1, 1, 1, 0.12)
                        textFormat: Text.PlainText
                        Accessible.ignored: true
                    }
                    Image {
                        id: image
                        anchors.fill: parent
                        visible: slot.artworkUrl.length > 0
                        source: slot.artworkUrl.length > 0 ? NetworkImages.source(slot.artworkUrl) : ""
                        fillMode: slot.containArtwork ? Image.PreserveAspectFit
                                                      : Image.PreserveAspectCrop
                        asynchronous: true
                        cache: false
                    }
                    Rectangle {
                        anchors.fill: parent
                        gradient: Gradient {
                            GradientStop { position: 0.4; color: "transparent" }
                            GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.7) }
                        }
                    }
                    Rectangle {
                        objectName: "continueWatchingBar"
                        visible: slot.showProgress
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: 3
                        color: Qt.rgba(1, 1, 1, 0.15)
                        Rectangle {
                            width: parent.width * slot.progress
                            height: parent.height
                            color: Theme.primary
                        }
                    }
                    NewEpisodeBadge {
                        anchors.top: parent.top
                        anchors.right: parent.right
                        anchors.margins: 8
                        count: slot.newEpisodes
                        Accessible.ignored: true
                    }
                    Rectangle {
                        anchors.fill: parent
                        visible: card.activeFocus
                        color: "transparent"
                        radius: 12
                        border.width: 2.5
                        border.color: Theme.primary
                    }
                }
                Column {
                    anchors.top: art.bottom
                    anchors.topMargin: 8
                    width: parent.width
                    spacing: 2
                    Text {
                        objectName: "continueWatchingCardTitle"
                        width: parent.width
                        text: slot.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: Theme.onSurface
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                    }
                    Text {
                        objectName: "continueWatchingInfo"
                        width: parent.width
                        text: section.row.wide ? slot.wideInfo
                              : (slot.episodeTag.length > 0 && slot.timeLeft.length > 0
                                 ? slot.episodeTag + "  ·  " + slot.timeLeft
                                 : slot.episodeTag.length > 0 ? slot.episodeTag
                                 : slot.timeLeft.length > 0 ? slot.timeLeft : " ")
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.7)
                        font.pixelSize: 12
                    }
                    Text {
                        objectName: "continueWatchingSource"
                        visible: section.row.showSourceLine
                        width: parent.width
                        text: slot.sourceLine
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.5)
                        font.pixelSize: 11
                    }
                }
                TapHandler {
                    acceptedButtons: Qt.LeftButton
                    onTapped: section.row.tapped(slot.index)
                }
                TapHandler {
                    acceptedButtons: Qt.RightButton
                    onTapped: section.row.secondaryClicked(slot.index)
                }
            }
        }
    }
}
