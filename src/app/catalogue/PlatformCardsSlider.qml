import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Catalogue

// The streaming-platform cards of a films or series tab, in the profile's
// order: activating a card filters the tab by its platform, activating the
// selected card removes it. Up runs `moveUp`, Down `moveDown` (when given);
// each answers whether focus moved. Nothing at all without a platform.
HorizontalScrollView {
    id: root
    required property PlatformCardsSliderModel slider
    // Functions answering whether focus moved (or null), so untyped.
    property var moveUp: null
    // The same for Down (untyped for the same reason).
    property var moveDown: null
    readonly property bool tv: FocusToolkit.tv
    signal cardFocused(Item card)

    height: root.count > 0 ? 64 : 0
    visible: root.count > 0
    spacing: 10
    model: root.slider.cards
    delegate: FocusScope {
        id: card
        // A map of the card (id, name, logoUrl, selected), so a var.
        required property var modelData
        required property int index
        objectName: "platformCard-" + card.index
        width: 132
        height: 64
        activeFocusOnTab: true
        Accessible.role: Accessible.Button
        Accessible.name: card.modelData.name
        Accessible.checked: card.modelData.selected
        onActiveFocusChanged: if (card.activeFocus) root.cardFocused(card)
        Keys.onPressed: (event) => {
            if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Select
                    || event.key === Qt.Key_Space) {
                root.slider.activate(card.index)
                event.accepted = true
            } else if (event.key === Qt.Key_Up && root.moveUp) {
                event.accepted = root.moveUp() === true
            } else if (event.key === Qt.Key_Down && root.moveDown) {
                event.accepted = root.moveDown() === true
            }
        }
        Rectangle {
            anchors.fill: parent
            anchors.margins: 4
            radius: 12
            color: card.modelData.selected ? Qt.alpha(Theme.primary, 0.22) : Theme.surfaceContainerHigh
            border.width: card.activeFocus ? 2.5 : (card.modelData.selected ? 1.5 : 0)
            border.color: card.activeFocus ? (root.tv ? Theme.primary : KitStyle.focusRing) : Theme.primary
            Text {
                anchors.fill: parent
                anchors.margins: 8
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: card.modelData.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                wrapMode: Text.Wrap
                maximumLineCount: 2
                font.family: Theme.labelSmall.font.family
                font.pixelSize: Theme.labelSmall.font.pixelSize
                font.weight: Font.DemiBold
                color: Theme.text
            }
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: root.slider.activate(card.index)
        }
    }
}
