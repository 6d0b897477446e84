pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Stats

// The most watched titles as a sideways row of poster cards; a card opens
// its title. Left on the first card and Right on the last keep focus in the
// row; on TV the remembered card (else the first) takes focus once shown.
HorizontalScrollView {
    id: root
    required property StatsScreenModel stats
    property real inset: 16
    readonly property bool tv: FocusToolkit.tv
    readonly property real cardWidth: root.tv ? 150 : 112
    property bool focusTaken: false
    height: root.cardWidth * 1.5 + 64
    spacing: 12
    leftMargin: root.inset
    rightMargin: root.inset
    model: root.stats.mostWatched

    function takeFocus() {
        if (!root.tv || root.focusTaken || root.count === 0) return
        root.focusTaken = true
        const card = root.itemAtIndex(root.stats.mostWatchedFocusIndex) as Item
        if (card) card.forceActiveFocus(Qt.OtherFocusReason)
    }
    onCountChanged: Qt.callLater(root.takeFocus)
    Component.onCompleted: Qt.callLater(root.takeFocus)

    delegate: TvFocusable {
        id: card
        required property int index
        required property var modelData  // one row map of the view model
        objectName: "mostWatchedCard-" + card.index
        width: root.cardWidth
        height: root.height
        onSelect: root.stats.openMostWatched(card.index)
        onActiveFocusChanged: if (card.activeFocus) {
            root.stats.rememberMostWatched(card.index)
            root.positionViewAtIndex(card.index, ListView.Contain)
        }
        Keys.onLeftPressed: (event) => { event.accepted = card.index === 0 }
        Keys.onRightPressed: (event) => { event.accepted = card.index === root.count - 1 }
        Column {
            width: parent.width
            spacing: 6
            StatsPoster {
                width: parent.width
                height: width * 1.5
                url: card.modelData.posterUrl
                placeholderGlyph: root.stats.filmGlyph
                Rectangle {
                    anchors.fill: parent
                    color: "transparent"
                    radius: 0
                    border.color: Theme.focusColor
                    border.width: card.focused && !root.tv ? 2 : 0
                }
            }
            Text {
                width: parent.width
                text: card.modelData.name
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.pixelSize: 13
                color: Theme.text
            }
            Text {
                text: card.modelData.time
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: Theme.mutedText
            }
        }
    }
}
