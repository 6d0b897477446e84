pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Catalogue

// The sheet that orders and hides the categories of one content type
// (`contentType`: "movie", "series" or "live"; `openFor(type)` opens it for
// a type). For films and series it also holds the tab's app sections and
// its add-on rails. On the desktop reorderable lists (the grip, or Alt+Up /
// Alt+Down on a focused row) with eye buttons; in TV mode cards with Up,
// Down and Show/Hide, the pressed button keeping the focus on the card's
// new place. Save (shown once a category moved) uploads the order and
// closes; Reset to Default asks first. The sheet starts at 70 % of the
// window's height and its handle drags it between 40 % and 90 %; dragged to
// the bottom it closes. Each opening makes its model afresh over the host's
// `appContent` (`given` is a test's model).
OmbrixBottomSheet {
    id: sheet
    objectName: "manageCategoriesSheet"
    property AppContent appContent: null
    property string contentType: "movie"
    property ManageCategoriesSheetModel given: null
    property ManageCategoriesSheetModel made: null
    readonly property ManageCategoriesSheetModel model: sheet.given ?? sheet.made
    readonly property bool tv: FocusToolkit.tv
    readonly property DraggableSheetExtent sheetExtent: extent

    function openFor(type: string) {
        sheet.contentType = type
        sheet.open()
    }

    useKit: true
    scrollControlled: true
    showDragHandle: false
    topRadius: 16
    sheetColor: Theme.surfaceContainer
    onAboutToShow: {
        extent.restart()
        if (!sheet.given && !sheet.made)
            sheet.made = madeModel.createObject(sheet, { content: sheet.appContent, contentType: sheet.contentType, tv: sheet.tv }) as ManageCategoriesSheetModel
    }
    onOpened: Qt.callLater(sheet.focusFirst)
    onClosed: {
        if (sheet.made) {
            sheet.made.destroy()
            sheet.made = null
        }
    }

    Component {
        id: madeModel
        ManageCategoriesSheetModel {}
    }
    DraggableSheetExtent {
        id: extent
        initial: 0.7
        minimum: 0.4
        maximum: 0.9
        onDismissRequested: sheet.close()
    }
    Connections {
        target: sheet.model
        function onCloseRequested() { sheet.close() }
    }

    function focusFirst() {
        if (sheet.tv) {
            const card = sectionCards.count > 0 ? sectionCards.itemAt(0) : categoryCards.itemAt(0)
            if (card) {
                (card as TvReorderCard).focusButton(false)
                return
            }
        } else {
            const first = sectionList.visible && sectionList.count > 0 ? sectionList
                        : railList.visible && railList.count > 0 ? railList
                        : categoryList.count > 0 ? categoryList : null
            if (first) {
                first.forceActiveFocus(Qt.TabFocusReason)
                return
            }
        }
        resetButton.forceActiveFocus(Qt.TabFocusReason)
    }

    // A desktop list's row moved or toggled: the row now in `index` keeps
    // the focus and stays in view.
    function refocusRow(list: ListView, index: int) {
        Qt.callLater(() => {
            list.currentIndex = index
            if (list.currentItem) list.currentItem.forceActiveFocus(Qt.TabFocusReason)
        })
    }
    // Keeps the focused desktop row inside the scrolled view.
    function reveal(item: Item) {
        const top = item.mapToItem(flick.contentItem, 0, 0).y
        if (top < flick.contentY) flick.contentY = Math.max(0, top - 8)
        else if (top + item.height > flick.contentY + flick.height)
            flick.contentY = Math.min(flick.contentHeight - flick.height, top + item.height - flick.height + 8)
    }
    // A TV card's button moved its entry: the same button of the card now in
    // that place takes the focus, shown higher for Up and lower for Down.
    function refocusCard(cards: Repeater, target: int, up: bool) {
        Qt.callLater(() => {
            const card = cards.itemAt(target) as TvReorderCard
            if (!card) return
            card.focusButton(up)
            FocusToolkit.ensureVerticalFocusVisible(up ? card.upButton : card.downButton, up ? 0.3 : 0.7)
        })
    }

    OmbrixAlertDialog {
        id: resetDialog
        objectName: "manageCategoriesResetDialog"
        title: AppLocalizations.resetToDefault
        text: AppLocalizations.resetCategoriesConfirm
        actions: [
            OmbrixTextButton {
                objectName: "manageCategoriesResetCancel"
                text: AppLocalizations.cancel
                onClicked: resetDialog.reject()
            },
            OmbrixFilledButton {
                objectName: "manageCategoriesResetConfirm"
                text: AppLocalizations.resetToDefault
                onClicked: resetDialog.accept()
            }
        ]
        onAccepted: if (sheet.model) sheet.model.reset()
    }

    component GroupHeader: Text {
        Layout.fillWidth: true
        leftPadding: 20
        topPadding: 12
        bottomPadding: 4
        textFormat: Text.PlainText
        font: Theme.labelLarge.font
        color: Theme.mutedText
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    component GroupDivider: Rectangle {
        width: parent ? parent.width : 0
        height: 1
        color: Theme.hairline
    }
    // A desktop row: the grip is the list item's; the label (struck through
    // and muted while hidden) and the eye.
    component ReorderRow: OmbrixReorderableItem {
        id: reorderRow
        property string label
        property bool entryHidden: false
        signal toggled()
        onActiveFocusChanged: if (reorderRow.activeFocus) sheet.reveal(reorderRow)
        RowLayout {
            width: parent.width
            height: 52
            spacing: 12
            Text {
                objectName: "manageCategoriesLabel"
                Layout.leftMargin: 20
                Layout.fillWidth: true
                text: reorderRow.label
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: Theme.bodyLarge.font.family
                font.pointSize: Theme.bodyLarge.font.pointSize
                font.strikeout: reorderRow.entryHidden
                color: reorderRow.entryHidden ? Theme.mutedText : Theme.text
            }
            VisibilityToggleButton {
                objectName: "manageCategoriesEye"
                focus: true
                entryHidden: reorderRow.entryHidden
                onClicked: reorderRow.toggled()
            }
        }
    }

    Item {
        width: sheet.width
        implicitHeight: sheet.available * extent.fraction
        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            DraggableSheetHandle {
                objectName: "manageCategoriesHandle"
                Layout.fillWidth: true
                extent: sheet.sheetExtent
                available: sheet.available
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 20
                Layout.rightMargin: 12
                Text {
                    objectName: "manageCategoriesTitle"
                    Layout.fillWidth: true
                    text: sheet.model ? sheet.model.title : ""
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
                    objectName: "manageCategoriesReset"
                    tvDialogStyle: true
                    text: AppLocalizations.resetToDefault
                    onClicked: resetDialog.open()
                }
            }
            Text {
                objectName: "manageCategoriesDescription"
                Layout.fillWidth: true
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                Layout.bottomMargin: 8
                text: sheet.model ? sheet.model.description : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.bodySmall.font
                color: Theme.mutedText
            }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                readonly property int kind: sheet.model ? sheet.model.kind : ManageCategoriesSheetModel.Kind.loading

                OmbrixCircularProgress {
                    anchors.centerIn: parent
                    visible: parent.kind === ManageCategoriesSheetModel.Kind.loading
                    label: AppLocalizations.loading
                }
                ErrorState {
                    objectName: "manageCategoriesError"
                    anchors.fill: parent
                    visible: parent.kind === ManageCategoriesSheetModel.Kind.error
                    message: sheet.model ? sheet.model.errorText : ""
                    hasRetry: true
                    onRetry: sheet.model.retry()
                }

                // Touch and desktop: the groups and the categories in one
                // scrolled column; the lists do not scroll by themselves.
                Flickable {
                    id: flick
                    objectName: "manageCategoriesScroll"
                    anchors.fill: parent
                    visible: !sheet.tv && parent.kind === ManageCategoriesSheetModel.Kind.content
                    contentWidth: width
                    contentHeight: groups.implicitHeight + 16
                    boundsBehavior: Flickable.StopAtBounds
                    clip: true
                    ColumnLayout {
                        id: groups
                        width: flick.width
                        spacing: 0
                        GroupHeader {
                            visible: sheet.model !== null && sheet.model.showSections
                            text: AppLocalizations.appSections
                        }
                        OmbrixReorderableListView {
                            id: sectionList
                            objectName: "manageSectionList"
                            Layout.fillWidth: true
                            Layout.preferredHeight: sectionList.contentHeight
                            visible: sheet.model !== null && sheet.model.showSections
                            interactive: false
                            model: flick.visible && sheet.model ? sheet.model.sections : []
                            onReordered: (oldIndex, newIndex) => {
                                sheet.model.moveSection(oldIndex, newIndex)
                                sheet.refocusRow(sectionList, newIndex)
                            }
                            delegate: ReorderRow {
                                id: sectionRow
                                // A row of the model (a map: key, label, hidden, …).
                                required property var modelData
                                objectName: "manageSection-" + sectionRow.modelData.key
                                label: sectionRow.modelData.label
                                entryHidden: sectionRow.modelData.hidden
                                onToggled: {
                                    sheet.model.toggleSection(sectionRow.index)
                                    sheet.refocusRow(sectionList, sectionRow.index)
                                }
                            }
                        }
                        GroupDivider {
                            Layout.fillWidth: true
                            visible: sectionList.visible
                        }
                        GroupHeader {
                            visible: railList.visible
                            text: AppLocalizations.stremioAddons
                        }
                        OmbrixReorderableListView {
                            id: railList
                            objectName: "manageRailList"
                            Layout.fillWidth: true
                            Layout.preferredHeight: railList.contentHeight
                            visible: sheet.model !== null && sheet.model.rails.length > 0
                            interactive: false
                            model: flick.visible && sheet.model ? sheet.model.rails : []
                            onReordered: (oldIndex, newIndex) => {
                                sheet.model.moveRail(oldIndex, newIndex)
                                sheet.refocusRow(railList, newIndex)
                            }
                            delegate: ReorderRow {
                                id: railRow
                                // A row of the model (a map: key, label, hidden, …).
                                required property var modelData
                                objectName: "manageRail-" + railRow.modelData.key
                                label: railRow.modelData.label
                                entryHidden: railRow.modelData.hidden
                                onToggled: {
                                    sheet.model.toggleRail(railRow.index)
                                    sheet.refocusRow(railList, railRow.index)
                                }
                            }
                        }
                        GroupDivider {
                            Layout.fillWidth: true
                            visible: railList.visible
                        }
                        OmbrixReorderableListView {
                            id: categoryList
                            objectName: "manageCategoryList"
                            Layout.fillWidth: true
                            Layout.preferredHeight: categoryList.contentHeight
                            interactive: false
                            model: flick.visible && sheet.model ? sheet.model.categories : null
                            onReordered: (oldIndex, newIndex) => {
                                sheet.model.moveCategory(oldIndex, newIndex)
                                sheet.refocusRow(categoryList, newIndex)
                            }
                            delegate: ReorderRow {
                                id: categoryRow
                                required property string key
                                required property string name
                                required property bool hidden
                                objectName: "manageCategory-" + categoryRow.key
                                label: categoryRow.name
                                entryHidden: categoryRow.hidden
                                onToggled: sheet.model.toggleCategory(categoryRow.index)
                            }
                        }
                    }
                }

                // TV: cards with Up, Down and Show/Hide; no add-on group.
                Flickable {
                    id: cards
                    objectName: "manageCategoriesCards"
                    anchors.fill: parent
                    visible: sheet.tv && parent.kind === ManageCategoriesSheetModel.Kind.content
                    contentWidth: width
                    contentHeight: cardColumn.implicitHeight + 8
                    boundsBehavior: Flickable.StopAtBounds
                    clip: true
                    Column {
                        id: cardColumn
                        x: 16
                        width: cards.width - 32
                        spacing: 8
                        Text {
                            visible: sectionCards.count > 0
                            text: AppLocalizations.appSections
                            textFormat: Text.PlainText
                            font: Theme.labelLarge.font
                            color: Theme.mutedText
                        }
                        Repeater {
                            id: sectionCards
                            model: cards.visible && sheet.model && sheet.model.showSections ? sheet.model.sections : []
                            TvReorderCard {
                                id: sectionCard
                                // A row of the model (a map: key, label, hidden, …).
                                required property var modelData
                                required property int index
                                objectName: "manageSectionCard-" + sectionCard.modelData.key
                                width: cardColumn.width
                                position: sectionCard.index
                                title: sectionCard.modelData.label
                                titleStruck: sectionCard.modelData.hidden
                                canMoveUp: sectionCard.modelData.canMoveUp
                                canMoveDown: sectionCard.modelData.canMoveDown
                                onMoveUpRequested: {
                                    const target = sectionCard.index - 1
                                    sheet.model.moveSectionUp(sectionCard.index)
                                    sheet.refocusCard(sectionCards, target, true)
                                }
                                onMoveDownRequested: {
                                    const target = sectionCard.index + 1
                                    sheet.model.moveSectionDown(sectionCard.index)
                                    sheet.refocusCard(sectionCards, target, false)
                                }
                                OmbrixTextButton {
                                    objectName: "manageCardVisibility"
                                    tvDialogStyle: true
                                    text: sectionCard.modelData.hidden ? AppLocalizations.show : AppLocalizations.hide
                                    onClicked: sheet.model.toggleSection(sectionCard.index)
                                }
                            }
                        }
                        GroupDivider {
                            visible: sectionCards.count > 0
                        }
                        Repeater {
                            id: categoryCards
                            model: cards.visible && sheet.model ? sheet.model.categories : null
                            TvReorderCard {
                                id: categoryCard
                                required property string key
                                required property string name
                                required property string hint
                                required property bool hidden
                                required property bool upAllowed
                                required property bool downAllowed
                                required property int index
                                objectName: "manageCategoryCard-" + categoryCard.key
                                width: cardColumn.width
                                position: categoryCard.index
                                title: categoryCard.name
                                subtitle: categoryCard.hint
                                subtitleAccent: categoryCard.index === 0
                                titleStruck: categoryCard.hidden
                                canMoveUp: categoryCard.upAllowed
                                canMoveDown: categoryCard.downAllowed
                                onMoveUpRequested: {
                                    const target = categoryCard.index - 1
                                    sheet.model.moveCategoryUp(categoryCard.index)
                                    sheet.refocusCard(categoryCards, target, true)
                                }
                                onMoveDownRequested: {
                                    const target = categoryCard.index + 1
                                    sheet.model.moveCategoryDown(categoryCard.index)
                                    sheet.refocusCard(categoryCards, target, false)
                                }
                                OmbrixTextButton {
                                    objectName: "manageCardVisibility"
                                    tvDialogStyle: true
                                    text: categoryCard.hidden ? AppLocalizations.show : AppLocalizations.hide
                                    onClicked: sheet.model.toggleCategory(categoryCard.index)
                                }
                            }
                        }
                    }
                }
            }

            OmbrixFilledButton {
                id: saveButton
                objectName: "manageCategoriesSave"
                Layout.fillWidth: true
                Layout.margins: 16
                visible: sheet.model !== null && sheet.model.orderEdited
                enabled: sheet.model !== null && !sheet.model.saving
                busy: sheet.model !== null && sheet.model.saving
                text: AppLocalizations.save
                onClicked: sheet.model.save()
            }
        }
    }
}
