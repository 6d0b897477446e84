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
        // Painted with its shadow (black at 20 %, 2 down, blurred over
        // 5 px) by the canvas below, once per size and colour.
        color: "transparent"
        Canvas {
            id: frontPaint
            objectName: "newEpisodeShadow"
            readonly property real margin: 8
            readonly property color fill: Qt.alpha(Theme.primary, 0.94)
            x: -frontPaint.margin
            y: -frontPaint.margin
            width: front.width + 2 * frontPaint.margin
            height: front.height + 2 * frontPaint.margin
            renderStrategy: Canvas.Immediate
            onWidthChanged: frontPaint.requestPaint()
            onFillChanged: frontPaint.requestPaint()
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                ctx.shadowColor = Qt.rgba(0, 0, 0, 0.2)
                ctx.shadowOffsetX = 0
                ctx.shadowOffsetY = 2
                ctx.shadowBlur = 5
                ctx.fillStyle = frontPaint.fill
                ctx.beginPath()
                ctx.roundedRect(frontPaint.margin, frontPaint.margin, front.width, front.height,
                                front.radius, front.radius)
                ctx.fill()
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
