import QtQuick
import Ombrix.Runtime

// A poster card's focus ring over its artwork and marks, made by the card
// the first time it takes the focus: `value` is the card's focus value
// (0 … 1), wider on TV.
Rectangle {
    required property real value
    required property bool tv
    objectName: "channelCardFocusRing"
    anchors.fill: parent
    z: 10
    visible: value > 0
    radius: 12
    color: "transparent"
    border.color: Theme.primary
    border.width: (tv ? 3.5 : 2.5) * value
    opacity: value
}
