pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App

// The menu reorder sheet (`showMenuReorderSheet()` opens it): the main
// menu's entries in the profile's order, each with its eye button to show or
// hide it, and "Reset". On the desktop a reorderable list (the grip, or
// Alt+Up / Alt+Down on a focused row); in TV mode cards moved with their Up
// and Down buttons, the pressed button keeping the focus on the card's new
// place. The sheet starts at 60 % of the window's height and its handle
// drags it between 40 % and 90 %; dragged to the bottom it closes. The rules
// and the changes are the model's (`model` may be given by a test).
OmbrixBottomSheet {
    id: sheet
    objectName: "menuReorderSheet"
    property AppContent appContent: (StartupGate?.content ?? null) as AppContent
    property MenuReorderSheetModel model: ownModel
    readonly property bool tv: FocusToolkit.tv

    function showMenuReorderSheet() { sheet.open() }

    useKit: true
    scrollControlled: true
    showDragHandle: false
    topRadius: 16
    sheetColor: Theme.surfaceContainer
    onAboutToShow: extent.restart()
    onOpened: Qt.callLater(() => {
        if (list.visible && list.count > 0) list.forceActiveFocus(Qt.TabFocusReason)
        else if (cards.visible && cardRepeater.count > 0) cardRepeater.itemAt(0).focusButton(true)
        else resetButton.forceActiveFocus(Qt.TabFocusReason)
    })

    MenuReorderSheetModel {
        id: ownModel
        content: sheet.appContent
        tv: sheet.tv
    }
    readonly property DraggableSheetExtent sheetExtent: extent
    DraggableSheetExtent {
        id: extent
        initial: 0.6
        minimum: 0.4
        maximum: 0.9
        onDismissRequested: sheet.close()
    }

    // A card's button moved its entry: the same button of the card now in
    // that place takes the focus.
    function moveCard(index: int, up: bool) {
        if (up) sheet.model.moveUp(index)
        else sheet.model.moveDown(index)
        const target = up ? index - 1 : index + 1
        Qt.callLater(() => {
            const card = cardRepeater.itemAt(target)
            if (card) card.focusButton(up)
        })
    }

    // The eye of the entry at `index` toggled: the rows are new, the eye of
    // the entry in that place keeps the focus.
    function toggleAt(index: int) {
        sheet.model.toggleVisibility(index)
        Qt.callLater(() => {
            if (list.visible) {
                list.currentIndex = index
                if (list.currentItem) list.currentItem.forceActiveFocus(Qt.TabFocusReason)
                return
            }
            const card = cardRepeater.itemAt(index)
            const eye = card ? card.eyeButton : null
            if (eye) eye.forceActiveFocus(Qt.TabFocusReason)
        })
    }

    Item {
        width: sheet.width
        implicitHeight: sheet.available * extent.fraction
        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            // The handle: dragging it resizes the sheet.
            DraggableSheetHandle {
                objectName: "menuReorderHandle"
                Layout.fillWidth: true
                extent: sheet.sheetExtent
                available: sheet.available
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 20
                Layout.rightMargin: 12
                Text {
                    Layout.fillWidth: true
                    text: AppLocalizations.customizeMenu
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.family: Theme.titleLarge.font.family
                    font.pointSize: Theme.titleLarge.font.pointSize
                    font.bold: true
                    color: Theme.text
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                OmbrixTextButton {
                    id: resetButton
                    objectName: "menuReorderReset"
                    tvDialogStyle: true
                    text: AppLocalizations.reset
                    onClicked: sheet.model.reset()
                    KeyNavigation.down: list.visible ? list : null
                }
            }
            Text {
                Layout.fillWidth: true
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                Layout.bottomMargin: 12
                objectName: "menuReorderHint"
                text: AppLocalizations.customizeMenuSubtitle
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.bodySmall.font
                color: Theme.mutedText
            }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true

                OmbrixReorderableListView {
                    id: list
                    objectName: "menuReorderList"
                    anchors.fill: parent
                    visible: !sheet.tv
                    model: visible ? sheet.model.rows : []
                    onReordered: (oldIndex, newIndex) => {
                        sheet.model.move(oldIndex, newIndex)
                        // The rows are new: the moved one keeps the focus.
                        Qt.callLater(() => {
                            list.currentIndex = newIndex
                            if (list.currentItem) list.currentItem.forceActiveFocus(Qt.TabFocusReason)
                        })
                    }
                    delegate: OmbrixReorderableItem {
                        id: row
                        // A row of the model (a map: key, label, hidden, …).
                        required property var modelData
                        objectName: "menuReorderRow-" + row.modelData.key

                        RowLayout {
                            width: parent.width
                            height: 56
                            spacing: 12
                            OmbrixIcon {
                                Layout.leftMargin: 16
                                glyph: Glyphs.gripHorizontal
                                size: 20
                                color: Theme.mutedText
                            }
                            Text {
                                objectName: "menuReorderLabel"
                                Layout.fillWidth: true
                                text: row.modelData.label
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font.family: Theme.bodyLarge.font.family
                                font.pointSize: Theme.bodyLarge.font.pointSize
                                font.weight: Theme.bodyLarge.font.weight
                                font.strikeout: row.modelData.hidden
                                color: row.modelData.hidden ? Theme.mutedText : Theme.text
                            }
                            VisibilityToggleButton {
                                objectName: "menuReorderEye"
                                focus: true
                                entryHidden: row.modelData.hidden
                                onClicked: sheet.toggleAt(row.index)
                            }
                        }
                    }
                }
                Flickable {
                    id: cards
                    objectName: "menuReorderCards"
                    anchors.fill: parent
                    visible: sheet.tv
                    contentWidth: width
                    contentHeight: cardColumn.implicitHeight + 8
                    boundsBehavior: Flickable.StopAtBounds
                    clip: true
                    Column {
                        id: cardColumn
                        x: 16
                        width: cards.width - 32
                        spacing: 8
                        Repeater {
                            id: cardRepeater
                            model: cards.visible ? sheet.model.rows : []
                            TvReorderCard {
                                id: card
                                // A row of the model (a map: key, label, hidden, …).
                                required property var modelData
                                required property int index
                                readonly property Item eyeButton: cardEye
                                objectName: "menuReorderCard-" + card.modelData.key
                                width: cardColumn.width
                                position: card.index
                                title: card.modelData.label
                                titleStruck: card.modelData.hidden
                                canMoveUp: card.modelData.canMoveUp
                                canMoveDown: card.modelData.canMoveDown
                                onMoveUpRequested: sheet.moveCard(card.index, true)
                                onMoveDownRequested: sheet.moveCard(card.index, false)
                                VisibilityToggleButton {
                                    id: cardEye
                                    objectName: "menuReorderEye"
                                    entryHidden: card.modelData.hidden
                                    onClicked: sheet.toggleAt(card.index)
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
