import QtQuick
import QtQuick.Shapes
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Home

// One collection card: its tint as a radial gradient from the top end
// corner, the poster fan at the end, a scrim and the name with the count
// at the start; one button for accessibility. On TV a 3-pixel ring marks
// the focus and the card takes part in the home feed's row focus.
TvFocusable {
    id: card
    required property IptvCollectionRowModel row
    required property int cardIndex
    required property string cardId
    required property string labelText
    required property string count
    required property string accessibleLabel
    required property list<string> posters
    required property color tintColor
    required property bool last
    readonly property bool rightToLeft: card.LayoutMirroring.enabled
    property real textScale: Theme.textScale
    // The card layout: a map of sizes (cardLayout), so a var.
    readonly property var sizes: card.row.cardLayout(card.width, card.height, card.textScale)
    signal focusTaken()
    objectName: "iptvCollectionCard-" + card.cardId
    activeFocusOnTab: true
    borderRadius: 12
    defaultDecoration: !card.row.tv
    Accessible.role: Accessible.Button
    Accessible.name: card.accessibleLabel
    Accessible.onPressAction: card.row.activate(card.cardIndex)
    onSelect: card.row.activate(card.cardIndex)
    onActiveFocusChanged: if (card.activeFocus) {
        card.focusTaken()
        if (card.row.tv) {
            TvHomeFocusTracker.registerCard(card, card.row.rowKey, card.cardIndex)
            FocusToolkit.centerFocusedElement(card)
        }
    }
    Component.onCompleted: if (card.row.tv && card.cardIndex === 0) TvHomeFocusTracker.restoreFirstCard(card, card.row.rowKey)
    Component.onDestruction: TvHomeFocusTracker.unregister(card)
    Keys.onPressed: (event) => {
        if (card.row.keyPressed(card.cardIndex, event.key, card.rightToLeft)) event.accepted = true
    }

    Rectangle {
        id: face
        anchors.fill: parent
        radius: 12
        clip: true
        color: "#08090B"
        layer.enabled: true
        Shape {
            // The tint's radial gradient, centred on the top end corner.
            objectName: "iptvCollectionTint"
            anchors.fill: parent
            ShapePath {
                strokeWidth: -1
                fillGradient: RadialGradient {
                    centerX: card.rightToLeft ? 0 : card.width
                    centerY: 0
                    focalX: card.rightToLeft ? 0 : card.width
                    focalY: 0
                    centerRadius: 1.35 * Math.min(card.width, card.height)
                    GradientStop { position: 0; color: card.tintColor }
                    GradientStop { position: 1; color: "#08090B" }
                }
                startX: 0; startY: 0
                PathLine { x: card.width; y: 0 }
                PathLine { x: card.width; y: card.height }
                PathLine { x: 0; y: card.height }
                PathLine { x: 0; y: 0 }
            }
        }
        CollectionPosterFan {
            objectName: "iptvCollectionFan"
            urls: card.posters
            y: card.sizes.fanTop
            width: card.sizes.fanWidth
            height: card.height - card.sizes.fanTop
            x: card.rightToLeft ? -card.sizes.fanEndOverhang
                                : card.width - card.sizes.fanWidth + card.sizes.fanEndOverhang
        }
        Rectangle {
            // The scrim under the text, from the start edge.
            width: card.sizes.scrimWidth
            height: card.height
            x: card.rightToLeft ? card.width - width : 0
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: card.rightToLeft ? "transparent" : "#E608090B" }
                GradientStop { position: 1; color: card.rightToLeft ? "#E608090B" : "transparent" }
            }
        }
        Column {
            id: texts
            width: card.sizes.textWidth
            x: card.rightToLeft ? card.width - card.sizes.textInset - width : card.sizes.textInset
            anchors.verticalCenter: parent.verticalCenter
            topPadding: card.sizes.textVerticalInset
            bottomPadding: card.sizes.textVerticalInset
            spacing: card.sizes.gap
            Text {
                objectName: "iptvCollectionCardLabel"
                width: parent.width
                text: card.labelText
                textFormat: Text.PlainText
                color: "white"
                font.family: Theme.titleLarge.font.family
                font.pixelSize: card.sizes.labelSize * card.textScale
                font.weight: Font.ExtraBold
                font.letterSpacing: -0.5
                lineHeight: 1.08
                wrapMode: Text.Wrap
                maximumLineCount: card.sizes.labelLines
                elide: Text.ElideRight
                horizontalAlignment: card.rightToLeft ? Text.AlignRight : Text.AlignLeft
                Accessible.ignored: true
            }
            Text {
                objectName: "iptvCollectionCardCount"
                visible: card.count.length > 0
                width: parent.width
                text: card.count
                textFormat: Text.PlainText
                color: "#B9BEC5"
                font.family: Theme.bodySmall.font.family
                font.pixelSize: card.sizes.countSize * card.textScale
                maximumLineCount: 1
                elide: Text.ElideRight
                horizontalAlignment: card.rightToLeft ? Text.AlignRight : Text.AlignLeft
                Accessible.ignored: true
            }
        }
    }
    Rectangle {
        // The frame over the content.
        anchors.fill: parent
        radius: 12
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.3)
    }
    Rectangle {
        objectName: "iptvCollectionFocusRing"
        anchors.fill: parent
        visible: card.row.tv && card.activeFocus
        radius: 12
        color: "transparent"
        border.width: 3
        border.color: Theme.tvFocusBorderColor
    }
    TapHandler {
        onTapped: card.row.activate(card.cardIndex)
    }
}
