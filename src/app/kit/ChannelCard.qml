import QtQuick
import QtQuick.Window
import Ombrix.Runtime
import Ombrix.Kit

// The poster card of a live channel, a film or a series in every list and
// grid: the artwork with the item's marks, the title area, the focus ring.
// Its roles come from `cards` (ChannelCardsModel), which also decides what a
// key, a tap, a secondary click or the heart does. Without a home row style
// the list sets the width (grid cells); the height follows it.
//
// A grid makes many cards at once, so a card makes only what it shows: its
// behaviour (keys, clicks, focus, the focus ring) is its native root's, the
// marks few items carry (`overlay`) are read from the item's model object by
// one loaded layer, a live channel's programme loads when shown, and its
// fixed colours and pixel ratio come from one shared place.
ChannelCardItem {
    id: card
    // The item's roles, for the overlay layer; the root reads the others.
    required property var model

    // A map (width, rowHeight, imageHeight), or undefined for a plain card.
    readonly property var styledSize: card.cards.cardStyle !== ChannelCardsModel.Plain
                                      && card.Window.window
        ? card.cards.cardSize(card, card.Window.window.width, card.Window.window.height)
        : undefined
    implicitWidth: card.cards.cardStyle !== ChannelCardsModel.Plain && card.styledSize
                   ? card.styledSize.width : 150
    implicitHeight: art.height + (card.cards.cardStyle === ChannelCardsModel.Large
                                  ? 0 : footerTitle.height + 8
                                  + (footerProgramme.active ? footerProgramme.height + 2 : 0))

    // The artwork's box: its shadow, background, scrim, rating pill and
    // placeholder glyph are drawn by the chrome, the picture between them.
    ChannelCardChrome {
        id: art
        objectName: "channelCardArtwork"
        width: card.width
        height: card.cards.cardStyle === ChannelCardsModel.Plain
                || card.cards.cardStyle === ChannelCardsModel.Poster ? card.width * 1.5 : card.width * 9 / 16
        shadow: !card.cards.tv
        scrimHeight: card.cards.cardStyle === ChannelCardsModel.Large && card.styledSize
                     ? card.styledSize.imageHeight * 0.8 : 60
        showRating: card.showRating
        ratingText: card.ratingText
        ratingBottom: card.ratingBottom
        hasArtwork: card.artworkUrl.length > 0
        artworkStatus: image.status

        Image {
            id: image
            // Under the chrome's scrim and pill.
            z: -1
            anchors.fill: parent
            clip: true
            source: card.artworkSource
            sourceSize.width: card.artworkUrl.length > 0
                ? NetworkImages.decodeWidth(card.width, card.cards.devicePixelRatio, card.decodeCap)
                : 0
            fillMode: card.coverArtwork ? Image.PreserveAspectCrop : Image.PreserveAspectFit
            asynchronous: true
            cache: false
        }

        // The marks few items carry, the source chip, the large card's texts
        // and a download, in that order above the artwork.
        Loader {
            active: card.overlay
            sourceComponent: Component {
                Item {
                    width: art.width
                    height: art.height
                    clip: true
                    Item {
                        anchors.fill: parent
                        Rectangle {
                            objectName: "channelCardNew"
                            visible: card.model.isNew
                            x: 6
                            y: 6
                            width: newText.implicitWidth + 10
                            height: newText.implicitHeight + 4
                            radius: height / 2
                            color: Theme.primary
                            Text {
                                id: newText
                                anchors.centerIn: parent
                                text: AppLocalizations.newContent
                                textFormat: Text.PlainText
                                color: Theme.onPrimary
                                font.pixelSize: 9
                                font.weight: Font.ExtraBold
                            }
                        }

                        Rectangle {
                            objectName: "channelCardUnavailable"
                            visible: card.model.comingSoon
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom
                            height: 26
                            gradient: Gradient {
                                GradientStop { position: 0; color: "transparent" }
                                GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.85) }
                            }
                            Text {
                                objectName: "channelCardUnavailableText"
                                anchors.centerIn: parent
                                text: AppLocalizations.unavailable
                                textFormat: Text.PlainText
                                color: "white"
                                font.pixelSize: 10
                                font.weight: Font.Bold
                            }
                        }

                        Rectangle {
                            objectName: "channelCardHeart"
                            visible: card.model.showFavorite
                            anchors.right: parent.right
                            anchors.rightMargin: 6
                            y: card.model.favoriteTop
                            width: 28
                            height: 28
                            radius: 14
                            color: Qt.rgba(0, 0, 0, 0.55)
                            z: 2
                            OmbrixHeartIcon {
                                anchors.centerIn: parent
                                width: 18
                                height: 18
                                filled: card.model.favorite
                                color: card.model.favorite ? Theme.danger : "white"
                            }
                            MouseArea {
                                anchors.fill: parent
                                onClicked: card.cards.toggleFavorite(card.index)
                            }
                        }

                        NewEpisodeBadge {
                            objectName: "channelCardNewEpisodes"
                            anchors.right: parent.right
                            anchors.rightMargin: 6
                            y: 6
                            count: card.model.newEpisodes
                            Accessible.ignored: true
                        }

                        Rectangle {
                            objectName: "channelCardWatched"
                            visible: card.model.watched
                            anchors.fill: parent
                            color: Qt.rgba(0, 0, 0, 0.5)
                            Rectangle {
                                x: 6
                                y: 6
                                width: watchedRow.implicitWidth + 10
                                height: watchedRow.implicitHeight + 4
                                radius: height / 2
                                color: Theme.primary
                                Row {
                                    id: watchedRow
                                    anchors.centerIn: parent
                                    spacing: 3
                                    Text {
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: Glyphs.check
                                        font.pixelSize: 12
                                        color: Theme.onPrimary
                                        textFormat: Text.PlainText
                                        font.family: Theme.iconFamily
                                        Accessible.ignored: true
                                    }
                                    Text {
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: AppLocalizations.watched
                                        textFormat: Text.PlainText
                                        color: Theme.onPrimary
                                        font.pixelSize: 9
                                        font.weight: Font.ExtraBold
                                    }
                                }
                            }
                        }

                        OmbrixLinearProgress {
                            objectName: "channelCardProgress"
                            visible: card.model.showProgress
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom
                            height: 3
                            minimumHeight: 3
                            determinate: true
                            animate: false
                            value: card.model.progress
                            color: Theme.primary
                            backgroundColor: Qt.rgba(1, 1, 1, 0.15)
                        }
                    }

                    Rectangle {
                        objectName: "channelCardSource"
                        visible: card.model.sourceName.length > 0
                        anchors.left: parent.left
                        anchors.leftMargin: 4
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: card.model.showProgress ? 6 : 4
                        width: Math.min(sourceText.implicitWidth + 8, art.width - 8)
                        height: sourceText.implicitHeight + 2
                        radius: 4
                        color: Qt.rgba(0, 0, 0, 0.65)
                        Text {
                            id: sourceText
                            anchors.centerIn: parent
                            width: parent.width - 8
                            text: card.model.sourceName
                            textFormat: Text.PlainText
                            color: Qt.rgba(1, 1, 1, 0.7)
                            font.pixelSize: 8
                            font.weight: Font.DemiBold
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                    }

                    Item {
                        anchors.fill: parent
                        Column {
                            objectName: "channelCardLargeTexts"
                            visible: card.cards.cardStyle === ChannelCardsModel.Large
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom
                            anchors.leftMargin: 12
                            anchors.rightMargin: 12
                            anchors.bottomMargin: card.model.sourceName.length > 0 ? 24 : 12
                            spacing: 4
                            Text {
                                width: parent.width
                                text: card.title
                                textFormat: Text.PlainText
                                color: "white"
                                font.family: Theme.titleMedium.font.family
                                font.pointSize: Theme.titleMedium.font.pointSize
                                font.weight: Font.Bold
                                style: Text.Raised
                                styleColor: Qt.rgba(0, 0, 0, 0.5)
                                maximumLineCount: card.titleLines
                                wrapMode: Text.Wrap
                                elide: Text.ElideRight
                            }
                            Text {
                                readonly property int lines: card.cards.descriptionLines(art.height)
                                width: parent.width
                                visible: card.model.description.length > 0 && lines > 0
                                text: card.model.description
                                textFormat: Text.PlainText
                                color: Qt.rgba(1, 1, 1, 0.85)
                                font: Theme.bodySmall.font
                                maximumLineCount: Math.max(1, lines)
                                wrapMode: Text.Wrap
                                elide: Text.ElideRight
                            }
                            Text {
                                width: parent.width
                                visible: card.model.subtitleLine.length > 0
                                text: card.model.subtitleLine
                                textFormat: Text.PlainText
                                color: Qt.rgba(1, 1, 1, 0.7)
                                font: Theme.labelSmall.font
                                maximumLineCount: 1
                                elide: Text.ElideRight
                            }
                        }

                        Rectangle {
                            objectName: "channelCardDownload"
                            visible: card.model.downloading
                            anchors.fill: parent
                            color: Qt.rgba(0, 0, 0, 0.5)
                            OmbrixCircularProgress {
                                anchors.centerIn: parent
                                width: 40
                                height: 40
                                determinate: card.model.downloadFraction > 0
                                value: card.model.downloadFraction
                                color: "white"
                                trackColor: Qt.rgba(1, 1, 1, 0.2)
                                strokeWidth: 3
                                roundCap: true
                            }
                            Text {
                                anchors.centerIn: parent
                                visible: card.model.downloadText.length > 0
                                text: card.model.downloadText
                                textFormat: Text.PlainText
                                color: "white"
                                font.pixelSize: 9
                                font.weight: Font.Bold
                            }
                            Text {
                                anchors.centerIn: parent
                                visible: card.model.downloadText.length === 0
                                text: Glyphs.download
                                font.pixelSize: 16
                                color: "white"
                                textFormat: Text.PlainText
                                font.family: Theme.iconFamily
                                Accessible.ignored: true
                            }
                        }
                    }
                }
            }
        }
    }

    // The title area under the artwork: the title, then a live channel's
    // programme.
    ChannelCardTitle {
        id: footerTitle
        objectName: "channelCardTitle"
        visible: card.cards.cardStyle !== ChannelCardsModel.Large
        y: art.height + 8
        width: card.width
        text: card.title
        color: Theme.onSurface
        font: Theme.titleSmall.font
        lineHeight: card.live ? 1.0 : 1.4
        maximumLineCount: card.titleLines
    }
    Loader {
        id: footerProgramme
        visible: card.cards.cardStyle !== ChannelCardsModel.Large
        active: card.live && card.programmeTitle.length > 0
        anchors.top: footerTitle.bottom
        anchors.topMargin: 2
        width: card.width
        sourceComponent: Component {
            Text {
                objectName: "channelCardProgramme"
                text: card.programmeTitle
                textFormat: Text.PlainText
                color: Theme.onSurfaceVariant
                font: Theme.labelSmall.font
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }
    }
}
