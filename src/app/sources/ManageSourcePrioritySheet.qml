pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Sources

// The source-priority sheet: 70 % of the window high, the profile's
// sources in priority order (moved by the grip, or by Alt+Up / Alt+Down on
// a focused row), the reset action (asks first) and, once something moved,
// the save button. The rules, the order and the requests are the model's,
// made afresh for each opening (`model` may be given by a test). In TV mode
// the rows are cards moved with their Up and Down buttons; the pressed
// button keeps the focus on the card's new place.
OmbrixBottomSheet {
    id: sheet
    objectName: "sourcePrioritySheet"
    property AppContent appContent: (StartupGate?.content ?? null) as AppContent
    property SourcePrioritySheetModel model: null
    // A model given from outside is kept when the sheet closes.
    property bool ownsModel: false
    useKit: true
    scrollControlled: true
    showDragHandle: true
    topRadius: 16
    sheetColor: Theme.surfaceContainer
    onAboutToShow: {
        if (!sheet.model) {
            sheet.model = ownModel.createObject(sheet)
            sheet.ownsModel = true
        }
    }
    onClosed: {
        if (sheet.ownsModel && sheet.model) sheet.model.destroy()
        if (sheet.ownsModel) sheet.model = null
        sheet.ownsModel = false
    }
    onOpened: Qt.callLater(() => {
        if (list.visible) list.forceActiveFocus(Qt.TabFocusReason)
        else if (cards.visible && cardRepeater.count > 0) cardRepeater.itemAt(0).focusButton(true)
        else resetButton.forceActiveFocus(Qt.TabFocusReason)
    })
    readonly property bool tv: FocusToolkit.tv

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

    Component {
        id: ownModel
        SourcePrioritySheetModel { content: sheet.appContent }
    }
    Connections {
        target: sheet.model
        function onCloseRequested() { sheet.close() }
    }

    Item {
        width: sheet.width
        implicitHeight: sheet.available * 0.7
        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 20
                Layout.rightMargin: 12
                Layout.topMargin: 8
                Text {
                    Layout.fillWidth: true
                    text: AppLocalizations.sourcePriority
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
                    objectName: "sourcePriorityReset"
                    text: AppLocalizations.resetToDefault
                    onClicked: confirmReset.open()
                }
            }
            Text {
                Layout.fillWidth: true
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                Layout.bottomMargin: 12
                objectName: "sourcePriorityHint"
                text: sheet.tv ? AppLocalizations.useUpDownRemoteToReorder : AppLocalizations.sourcePriorityDescription
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.bodySmall.font
                color: Theme.mutedText
            }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true

                OmbrixCircularProgress {
                    anchors.centerIn: parent
                    visible: sheet.model === null || sheet.model.view === SourcePrioritySheetModel.Loading
                }
                Text {
                    objectName: "sourcePriorityNeedMore"
                    anchors.centerIn: parent
                    width: parent.width - 40
                    horizontalAlignment: Text.AlignHCenter
                    visible: sheet.model !== null && sheet.model.view === SourcePrioritySheetModel.NeedMore
                    text: AppLocalizations.sourcePriorityNeedMultipleSources
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Theme.bodyMedium.font
                    color: Theme.mutedText
                }
                OmbrixReorderableListView {
                    id: list
                    objectName: "sourcePriorityList"
                    anchors.fill: parent
                    visible: !sheet.tv && sheet.model !== null && sheet.model.view === SourcePrioritySheetModel.List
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
                        // A row map of the sheet model's list, so a var.
                        required property var modelData
                        objectName: "sourcePriorityRow-" + row.index

                        RowLayout {
                            width: parent.width
                            height: row.modelData.first ? 64 : 56
                            spacing: 8
                            Text {
                                Layout.leftMargin: 20
                                Layout.preferredWidth: 24
                                text: row.modelData.position
                                textFormat: Text.PlainText
                                font.family: TabularFont.family
                                font.pointSize: Theme.titleMedium.font.pointSize
                                color: Theme.mutedText
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                RowLayout {
                                    Layout.fillWidth: true
                                    spacing: 8
                                    Text {
                                        objectName: "sourcePriorityName-" + row.index
                                        Layout.fillWidth: true
                                        text: row.modelData.name
                                        textFormat: Text.PlainText
                                        elide: Text.ElideRight
                                        font: Theme.titleSmall.font
                                        color: Theme.text
                                    }
                                    Rectangle {
                                        visible: row.modelData.isExtension
                                        radius: 4
                                        color: Theme.secondaryContainer
                                        implicitWidth: badge.implicitWidth + 12
                                        implicitHeight: badge.implicitHeight + 4
                                        Text {
                                            id: badge
                                            anchors.centerIn: parent
                                            text: AppLocalizations.stremioStreamSource
                                            textFormat: Text.PlainText
                                            font: Theme.labelSmall.font
                                            color: Theme.onSecondaryContainer
                                        }
                                    }
                                }
                                Text {
                                    Layout.fillWidth: true
                                    visible: row.modelData.first
                                    text: AppLocalizations.sourcePriorityFirstHint
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    font: Theme.bodySmall.font
                                    color: Theme.primary
                                }
                            }
                        }
                    }
                }
                Flickable {
                    id: cards
                    objectName: "sourcePriorityCards"
                    anchors.fill: parent
                    visible: sheet.tv && sheet.model !== null && sheet.model.view === SourcePrioritySheetModel.List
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
                                // A row map of the sheet model's list, so a var.
                                required property var modelData
                                required property int index
                                objectName: "sourcePriorityCard-" + card.index
                                width: cardColumn.width
                                position: card.index
                                title: card.modelData.name
                                badge: card.modelData.isExtension ? AppLocalizations.stremioStreamSource : ""
                                subtitle: card.modelData.first ? AppLocalizations.sourcePriorityFirstHint
                                                               : AppLocalizations.positionNumber(card.index + 1)
                                subtitleAccent: card.modelData.first
                                canMoveUp: card.index > 0
                                canMoveDown: card.index < cardRepeater.count - 1
                                onMoveUpRequested: sheet.moveCard(card.index, true)
                                onMoveDownRequested: sheet.moveCard(card.index, false)
                            }
                        }
                    }
                }
            }

            OmbrixFilledButton {
                objectName: "sourcePrioritySave"
                Layout.fillWidth: true
                Layout.margins: 16
                visible: sheet.model !== null && sheet.model.dirty
                enabled: sheet.model !== null && !sheet.model.saving
                busy: sheet.model !== null && sheet.model.saving
                text: sheet.model !== null && sheet.model.saving ? "" : AppLocalizations.save
                onClicked: sheet.model.save()
            }
        }
    }

    OmbrixAlertDialog {
        id: confirmReset
        objectName: "sourcePriorityResetDialog"
        title: AppLocalizations.resetToDefault
        text: AppLocalizations.resetSourcePriorityConfirm
        actions: [
            OmbrixTextButton {
                objectName: "sourcePriorityResetCancel"
                text: AppLocalizations.cancel
                onClicked: confirmReset.reject()
            },
            OmbrixFilledButton {
                objectName: "sourcePriorityResetConfirm"
                text: AppLocalizations.resetToDefault
                onClicked: confirmReset.accept()
            }
        ]
        onAccepted: if (sheet.model) sheet.model.reset()
    }
}
