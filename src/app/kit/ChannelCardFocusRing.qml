import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// A poster card's focus ring over its artwork and marks, made by the card
// the first time it takes the focus: it follows the card's focus value
// (0 … 1), wider on TV.
Rectangle {
    id: ring
    required property ChannelCardItem card
    objectName: "channelCardFocusRing"
    anchors.fill: parent
    z: 10
    visible: ring.card.focusValue > 0
    radius: 12
    color: "transparent"
    border.color: Theme.primary
    border.width: (ring.card.cards.tv ? 3.5 : 2.5) * ring.card.focusValue
    opacity: ring.card.focusValue
}
