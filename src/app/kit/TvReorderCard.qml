pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Kit

// One entry of a reorderable list in TV mode, where dragging is impractical
// with a remote: a raised card with the position in a circle, the title
// (with an optional badge) over a sub-line, and an "Up" and a "Down" button
// (each disabled where the entry cannot move that way); `trailing` items
// stand after the buttons. The list moves the entry on `moveUpRequested` /
// `moveDownRequested` and then calls `focusButton(up)` on the card at the
// entry's new place, so the pressed button keeps the focus. Left and Right
// pass over a closed button.
//
//   TvReorderCard {
//       position: index; title: name
//       canMoveUp: index > 0; canMoveDown: index < count - 1
//       onMoveUpRequested: model.moveUp(index)
//   }
FocusScope {
    id: card
    property int position: 0
    property string title
    property string badge
    property string subtitle
    // The sub-line in the primary colour (e.g. the first entry's hint).
    property bool subtitleAccent: false
    property bool titleStruck: false
    property bool canMoveUp: false
    property bool canMoveDown: false
    default property alias trailing: trailingRow.data
    readonly property alias upButton: upButton
    readonly property alias downButton: downButton
    signal moveUpRequested()
    signal moveDownRequested()

    // Focuses the Up (or Down) button, or the other one when that way is
    // closed now, and scrolls the card into view.
    function focusButton(up: bool) {
        const wanted = up ? upButton : downButton
        const target = wanted.enabled ? wanted : (up ? downButton : upButton)
        target.forceActiveFocus(Qt.TabFocusReason)
        FocusToolkit.ensureVerticalFocusVisible(target, 0.3)
    }

    implicitHeight: frame.implicitHeight
    activeFocusOnTab: false

    Rectangle {
        id: frame
        objectName: "tvReorderCardFrame"
        width: card.width
        implicitHeight: row.implicitHeight + 24
        radius: Theme.radiusMedium
        color: Theme.surfaceContainerHigh
        border.width: 1
        border.color: Theme.hairline

        RowLayout {
            id: row
            anchors.verticalCenter: parent.verticalCenter
            x: 16
            width: parent.width - 24
            spacing: 14

            Rectangle {
                Layout.alignment: Qt.AlignVCenter
                implicitWidth: 36
                implicitHeight: 36
                radius: 18
                color: Theme.primaryContainer
                Text {
                    anchors.centerIn: parent
                    text: card.position + 1
                    textFormat: Text.PlainText
                    font.family: TabularFont.family
                    font.pointSize: Theme.titleSmall.font.pointSize
                    font.weight: Font.DemiBold
                    color: Theme.onPrimaryContainer
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    Text {
                        objectName: "tvReorderCardTitle"
                        Layout.fillWidth: true
                        text: card.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.family: Theme.titleMedium.font.family
                        font.pointSize: Theme.titleMedium.font.pointSize
                        font.weight: Theme.titleMedium.font.weight
                        font.strikeout: card.titleStruck
                        color: card.titleStruck ? Theme.mutedText : Theme.text
                    }
                    Rectangle {
                        visible: card.badge.length > 0
                        radius: 4
                        color: Theme.secondaryContainer
                        implicitWidth: badgeText.implicitWidth + 12
                        implicitHeight: badgeText.implicitHeight + 4
                        Text {
                            id: badgeText
                            anchors.centerIn: parent
                            text: card.badge
                            textFormat: Text.PlainText
                            font: Theme.labelSmall.font
                            color: Theme.onSecondaryContainer
                        }
                    }
                }
                Text {
                    Layout.fillWidth: true
                    visible: card.subtitle.length > 0
                    text: card.subtitle
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: Theme.bodySmall.font
                    color: card.subtitleAccent ? Theme.primary : Theme.mutedText
                }
            }
            OmbrixTextButton {
                id: upButton
                objectName: "tvReorderUp"
                tvDialogStyle: true
                glyph: Glyphs.arrowUp
                text: AppLocalizations.up
                enabled: card.canMoveUp
                onClicked: card.moveUpRequested()
                // A closed Down is passed over (to the trailing items).
                KeyNavigation.right: downButton.enabled ? downButton : null
            }
            OmbrixTextButton {
                id: downButton
                objectName: "tvReorderDown"
                tvDialogStyle: true
                glyph: Glyphs.arrowDown
                text: AppLocalizations.down
                enabled: card.canMoveDown
                onClicked: card.moveDownRequested()
                KeyNavigation.left: upButton.enabled ? upButton : null
            }
            Row {
                id: trailingRow
                Layout.alignment: Qt.AlignVCenter
                spacing: 8
            }
        }
    }
}
