pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Catalogue

// The platform management sheet: the platforms in the profile's order, the
// hidden ones drawn faded, each with its eye button to hide or show it, and
// "Reset". On the desktop a reorderable list (the grip, or Alt+Up /
// Alt+Down on a focused row); in TV mode cards moved with their Up and Down
// buttons, the pressed button following its platform. The sheet opens at
// 70 % of the window's height and its handle drags it between 40 % and
// 90 %; dragged to the bottom it closes.
OmbrixBottomSheet {
    id: sheet
    objectName: "platformManageSheet"
    required property PlatformManageSheetModel model
    readonly property bool tv: FocusToolkit.tv
    // The platform whose button keeps the focus after a move (0: none).
    property double pendingId: 0
    property bool pendingUp: true
    // The platform whose row or eye keeps the focus after a change (0: none).
    property double pendingRowId: 0

    useKit: true
    scrollControlled: true
    showDragHandle: false
    topRadius: 16
    sheetColor: Theme.surfaceContainer
    onAboutToShow: extent.restart()
    onOpened: Qt.callLater(() => {
        if (list.visible && list.count > 0) list.forceActiveFocus(Qt.TabFocusReason)
        else if (cards.visible && cardRepeater.count > 0) (cardRepeater.itemAt(0) as TvReorderCard).focusButton(false)
        else resetButton.forceActiveFocus(Qt.TabFocusReason)
    })

    readonly property DraggableSheetExtent sheetExtent: extent
    DraggableSheetExtent {
        id: extent
        initial: 0.7
        minimum: 0.4
        maximum: 0.9
        onDismissRequested: sheet.close()
    }

    function moveCard(index: int, up: bool) {
        const rows = sheet.model.rows
        sheet.pendingId = rows[index].id
        sheet.pendingUp = up
        if (up) sheet.model.moveUp(index)
        else sheet.model.moveDown(index)
    }
    function toggleAt(index: int) {
        sheet.pendingRowId = sheet.model.rows[index].id
        sheet.model.toggle(index)
    }
    // Where the focus goes once the rows follow a change.
    Connections {
        target: sheet.model
        function onChanged() {
            Qt.callLater(() => {
                if (sheet.pendingId !== 0) {
                    const at = sheet.model.indexOf(sheet.pendingId)
                    const card = at >= 0 ? cardRepeater.itemAt(at) as TvReorderCard : null
                    if (card) {
                        card.focusButton(sheet.pendingUp)
                        sheet.pendingId = 0
                    }
                }
                if (sheet.pendingRowId !== 0) {
                    const row = sheet.model.indexOf(sheet.pendingRowId)
                    sheet.pendingRowId = 0
                    if (row < 0) return
                    if (list.visible) {
                        list.currentIndex = row
                        if (list.currentItem) list.currentItem.forceActiveFocus(Qt.TabFocusReason)
                    } else {
                        const card = cardRepeater.itemAt(row) as PlatformTvCard
                        if (card) card.eyeButton.forceActiveFocus(Qt.TabFocusReason)
                    }
                }
            })
        }
    }

    Item {
        width: sheet.width
        implicitHeight: sheet.available * extent.fraction
        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            DraggableSheetHandle {
                objectName: "platformManageHandle"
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
                    text: AppLocalizations.managePlatforms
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
                    objectName: "platformManageReset"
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
                text: AppLocalizations.managePlatformsSubtitle
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.bodySmall.font
                color: Theme.mutedText
            }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true

                LoadingState {
                    anchors.fill: parent
                    visible: sheet.model.status === PlatformManageSheetModel.Loading
                    title: AppLocalizations.loading
                    subtitle: AppLocalizations.managePlatforms
                }
                Text {
                    anchors.centerIn: parent
                    visible: sheet.model.status === PlatformManageSheetModel.Empty
                    text: AppLocalizations.noPlatformsYet
                    font: Theme.bodyMedium.font
                    color: Theme.mutedText
                }

                OmbrixReorderableListView {
                    id: list
                    objectName: "platformManageList"
                    anchors.fill: parent
                    visible: !sheet.tv && sheet.model.status === PlatformManageSheetModel.Ready
                    model: visible ? sheet.model.rows : []
                    onReordered: (oldIndex, newIndex) => {
                        sheet.pendingRowId = sheet.model.rows[oldIndex].id
                        sheet.model.move(oldIndex, newIndex)
                    }
                    delegate: OmbrixReorderableItem {
                        id: row
                        // A row of the model (a map: id, name, logoUrl, count, hidden, …).
                        required property var modelData
                        objectName: "platformManageRow-" + row.modelData.id

                        RowLayout {
                            width: parent.width
                            height: 56
                            spacing: 12
                            opacity: row.modelData.hidden ? 0.5 : 1
                            OmbrixIcon {
                                Layout.leftMargin: 16
                                glyph: Glyphs.gripHorizontal
                                size: 20
                                color: Theme.mutedText
                            }
                            PlatformLogoBox { logoUrl: row.modelData.logoUrl }
                            Column {
                                Layout.fillWidth: true
                                Text {
                                    width: parent.width
                                    text: row.modelData.name
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    font: Theme.titleMedium.font
                                    color: Theme.text
                                }
                                Text {
                                    text: row.modelData.count
                                    font: Theme.bodySmall.font
                                    color: Theme.mutedText
                                }
                            }
                            VisibilityToggleButton {
                                objectName: "platformManageEye"
                                focus: true
                                entryHidden: row.modelData.hidden
                                onClicked: sheet.toggleAt(row.index)
                            }
                        }
                    }
                }
                Flickable {
                    id: cards
                    objectName: "platformManageCards"
                    anchors.fill: parent
                    visible: sheet.tv && sheet.model.status === PlatformManageSheetModel.Ready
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
                            PlatformTvCard {
                                id: card
                                // One platform row of the sheet model (a map), so a var.
                                required property var modelData
                                required property int index
                                objectName: "platformManageCard-" + card.modelData.id
                                width: cardColumn.width
                                row: card.modelData
                                position: card.index
                                onMoveUpRequested: sheet.moveCard(card.index, true)
                                onMoveDownRequested: sheet.moveCard(card.index, false)
                                onToggleRequested: sheet.toggleAt(card.index)
                            }
                        }
                    }
                }
            }
        }
    }
}
