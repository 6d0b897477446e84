pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// The stacked-card badge of a series' new episodes (`count`); nothing below
// 1. One accessible node named by the count ("2 new episodes"); its hosts
// take it out of the tree and say the same in the card's own label.
Item {
    id: badge
    property int count: 0
    readonly property NewEpisodeBadgeLayout layout: NewEpisodeBadgeLayout {
        count: badge.count
    }
    visible: badge.layout.shown
    width: badge.layout.width
    height: badge.layout.height
    Accessible.role: Accessible.StaticText
    Accessible.name: badge.layout.accessibleName

    // The back cards, farthest first.
    Repeater {
        model: badge.layout.backCards
        delegate: Rectangle {
            required property int index
            readonly property int k: badge.layout.backCards - index
            objectName: "newEpisodeBackCard"
            x: k * NewEpisodeBadgeLayout.kStep
            y: (badge.layout.backCards - k) * 3
            width: badge.layout.cardWidth
            height: 23
            radius: 5
            color: Qt.alpha(Theme.primary, k === badge.layout.backCards ? 0.55 : 0.75)
        }
    }
    Rectangle {
        id: front
        objectName: "newEpisodeFrontCard"
        x: 0
        y: badge.layout.backCards * 3
        width: badge.layout.cardWidth
        height: 23
        radius: 5
        color: Qt.alpha(Theme.primary, 0.94)
        // The shadow: black at 20 %, 2 down, softened over about 5 px by
        // rings of falling opacity.
        Repeater {
            model: 3
            delegate: Rectangle {
                required property int index
                readonly property real spread: (index + 1) * 1.6
                z: -1
                x: -spread
                y: 2 - spread
                width: front.width + 2 * spread
                height: front.height + 2 * spread
                radius: front.radius + spread
                color: Qt.rgba(0, 0, 0, 0.2 / (index + 2))
            }
        }
        Text {
            objectName: "newEpisodeLabel"
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 4
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: badge.layout.label
            textFormat: Text.PlainText
            maximumLineCount: 1
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 7
            font.pixelSize: 12
            font.weight: 600
            lineHeight: 1.0
            color: Theme.onPrimary
            Accessible.ignored: true
        }
    }
}
