import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// The small badge of a series' new episodes (`text`: newEpisodeBadgeText of
// the count); nothing without a text. Hidden from assistive technologies:
// the card's label says it.
Rectangle {
    id: badge
    property string text

    visible: badge.text.length > 0
    width: label.implicitWidth + 10
    height: label.implicitHeight + 4
    radius: height / 2
    color: Theme.primary
    Accessible.ignored: true

    Text {
        id: label
        anchors.centerIn: parent
        text: badge.text
        textFormat: Text.PlainText
        color: Theme.onPrimary
        font.pixelSize: 10
        font.weight: Font.ExtraBold
    }
}
