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
// behaviour (keys, clicks, focus) is its native root's, which also makes the
// focus ring, the marks few items carry (`overlay`, read from the item's
// model object by one layer) and a live channel's programme line only when
// they are called for; its fixed colours and pixel ratio come from one
// shared place.
ChannelCardItem {
    id: card
    // The item's roles, for the overlay layer; the root reads the others.
    required property var model

    // A map (width, rowHeight, imageHeight), or undefined for a plain card.
    readonly property var styledSize: card.cards.cardStyle !== ChannelCardsModel.Plain
                                      && card.Window.window
        ? card.cards.cardSize(card.CardScaleScope.cardScale, card.Window.window.width, card.Window.window.height)
        : undefined
    implicitWidth: card.cards.cardStyle !== ChannelCardsModel.Plain && card.styledSize
                   ? card.styledSize.width : 150
    implicitHeight: art.height + (card.cards.cardStyle === ChannelCardsModel.Large
                                  ? 0 : footerTitle.height + 8
                                  + (card.programmeLine ? card.programmeLine.height + 2 : 0))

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
    }

    // The title area under the artwork: the title, then a live channel's
    // programme (made by the root while it has one).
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
}
