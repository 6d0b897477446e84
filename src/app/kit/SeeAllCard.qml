import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// The card that ends a row on TV: a dashed outline with a chevron and
// "See All"; select, enter or a tap run `activated`. The previous arrow
// runs `moveLeft` when `canMoveLeft`; the next arrow is taken (the card
// ends its row).
FocusScope {
    id: card
    property real cardHeight: card.width * 1.5
    property bool canMoveLeft: false
    signal activated()
    signal moveLeft()

    height: card.cardHeight
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: AppLocalizations.seeAll
    Accessible.onPressAction: card.activated()

    readonly property bool rtl: card.LayoutMirroring.enabled
    Keys.onPressed: (event) => {
        const previous = card.rtl ? Qt.Key_Right : Qt.Key_Left
        const next = card.rtl ? Qt.Key_Left : Qt.Key_Right
        if (event.key === previous && !event.isAutoRepeat && card.canMoveLeft) {
            card.moveLeft()
            event.accepted = true
        } else if (event.key === next) {
            event.accepted = true
        } else if (!event.isAutoRepeat && (event.key === Qt.Key_Select
                   || event.key === Qt.Key_Return || event.key === Qt.Key_Enter)) {
            card.activated()
            event.accepted = true
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: Qt.rgba(Theme.card.r, Theme.card.g, Theme.card.b, 0.35)
    }
    DashedRRect {
        id: outline
        objectName: "seeAllOutline"
        anchors.fill: parent
        readonly property bool focusedLook: card.activeFocus
        color: outline.focusedLook ? Theme.primary : Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.4)
        strokeWidth: outline.focusedLook ? 2.5 : 1.4
        dashed: !outline.focusedLook
    }
    Column {
        anchors.centerIn: parent
        spacing: 8
        opacity: card.activeFocus ? 1 : 0.8
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: Glyphs.chevronRight
            font.family: Theme.iconFamily
            font.pixelSize: 34
            color: Theme.primary
            textFormat: Text.PlainText
            rotation: card.rtl ? 180 : 0
            Accessible.ignored: true
        }
        Text {
            objectName: "seeAllCardText"
            anchors.horizontalCenter: parent.horizontalCenter
            text: AppLocalizations.seeAll
            color: Theme.primary
            textFormat: Text.PlainText
            font.pixelSize: 14
            font.weight: Font.DemiBold
        }
    }
    TapHandler {
        onTapped: card.activated()
    }
}
