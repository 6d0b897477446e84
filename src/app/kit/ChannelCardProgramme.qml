import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// A live channel's programme under a poster card's title, made by the card
// while the channel has one.
Text {
    id: line
    required property ChannelCardItem card
    // The card's title, which the line follows.
    required property Item title
    objectName: "channelCardProgramme"
    visible: line.card.cards.cardStyle !== ChannelCardsModel.Large
    y: line.title.y + line.title.height + 2
    width: line.card.width
    text: line.card.programmeTitle
    textFormat: Text.PlainText
    color: Theme.onSurfaceVariant
    font: Theme.labelSmall.font
    maximumLineCount: 1
    elide: Text.ElideRight
}
