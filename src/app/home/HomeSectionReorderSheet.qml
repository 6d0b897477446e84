pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Home

// The home section reorder sheet (`showHomeSectionReorderSheet()` opens it):
// every section of the Home tab in its order, each with its eye button to
// show or hide it and, where its cards have a choosable shape, its style
// under the label (the add-on section: one per add-on catalogue); "Reset"
// restores the defaults. On the desktop a reorderable list (the grip, or
// Alt+Up / Alt+Down); in TV mode cards moved with their Up and Down
// buttons. The sheet starts at 70 % of the window's height and its handle
// drags it between 40 % and 90 %; dragged to the bottom it closes. Every
// change is stored at once; the rules are the model's (`model` may be
// given by a test).
OmbrixBottomSheet {
    id: sheet
    objectName: "homeSectionReorderSheet"
    property AppContent appContent: (StartupGate?.content ?? null) as AppContent
    property HomeSectionReorderSheetModel model: ownModel
    readonly property bool tv: sheet.model.tv
    readonly property bool hasData: sheet.model.body === HomeSectionReorderSheetModel.Body.data

    function showHomeSectionReorderSheet() { sheet.open() }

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

    HomeSectionReorderSheetModel {
        id: ownModel
        content: sheet.appContent
        tv: FocusToolkit.tv
    }
    DraggableSheetExtent {
        id: extent
        initial: 0.7
        minimum: 0.4
        maximum: 0.9
        onDismissRequested: sheet.close()
    }

    // A card's button moved its section: the card now in the new place
    // focuses its Up button, or Down where Up is closed there.
    function moveCard(index: int, up: bool) {
        if (up) sheet.model.moveUp(index)
        else sheet.model.moveDown(index)
        const target = up ? index - 1 : index + 1
        Qt.callLater(() => {
            const card = cardRepeater.itemAt(target)
            if (!card) return
            const last = target === cardRepeater.count - 1
            card.focusButton(up ? target !== 0 : last)
        })
    }

    // The label, struck through when hidden, and the style's name under it;
    // a press opens or closes the card's style area.
    component SectionLabel: KitButton {
        id: label
        required property var card // a card map of the model
        required property int cardIndex
        objectName: "homeSectionLabel"
        look: KitStyle.textButton
        enabled: label.card.hasStyleArea
        text: ""
        implicitHeight: Math.max(48, texts.implicitHeight + 12)
        onClicked: sheet.model.toggleExpanded(label.cardIndex)
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            spacing: 8
            Column {
                id: texts
                Layout.fillWidth: true
                Text {
                    objectName: "homeSectionLabelText"
                    width: parent.width
                    text: label.card.label
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.family: Theme.bodyLarge.font.family
                    font.pointSize: Theme.bodyLarge.font.pointSize
                    font.strikeout: label.card.hidden
                    color: label.card.hidden ? Theme.mutedText : Theme.text
                }
                Text {
                    objectName: "homeSectionStyleName"
                    visible: label.card.subtitle.length > 0
                    width: parent.width
                    text: label.card.subtitle
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: Theme.bodySmall.font
                    color: Theme.mutedText
                }
            }
            OmbrixIcon {
                visible: label.card.hasStyleArea
                glyph: label.card.expanded ? Glyphs.chevronUp : Glyphs.chevronDown
                size: 18
                color: Theme.mutedText
            }
        }
    }

    // The style area of an expanded card.
    component StyleArea: Column {
        id: area
        required property var card // a card map of the model
        visible: area.card.expanded
        spacing: 8
        Repeater {
            model: area.visible ? area.card.styles : []
            delegate: Column {
                id: choice
                // A {styleKey, text, selected} map of the model.
                required property var modelData
                width: area.width
                spacing: 4
                Text {
                    visible: choice.modelData.text.length > 0
                    width: parent.width
                    text: choice.modelData.text
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: Theme.bodySmall.font
                    color: Theme.mutedText
                }
                HomeCardStyleSelector {
                    width: parent.width
                    selected: choice.modelData.selected
                    onChosen: (style) => sheet.model.setStyle(choice.modelData.styleKey, style)
                }
            }
        }
    }

    Item {
        width: sheet.width
        implicitHeight: sheet.available * extent.fraction
        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            Item {
                objectName: "homeSectionReorderHandle"
                Layout.fillWidth: true
                implicitHeight: handle.implicitHeight
                OmbrixSheetHandle {
                    id: handle
                    anchors.horizontalCenter: parent.horizontalCenter
                }
                DragHandler {
                    id: handleDrag
                    target: null
                    xAxis.enabled: false
                    property real lastY: 0
                    onActiveChanged: if (handleDrag.active) handleDrag.lastY = handleDrag.centroid.scenePressPosition.y
                    onCentroidChanged: {
                        if (!handleDrag.active) return
                        const y = handleDrag.centroid.scenePosition.y
                        extent.dragBy(y - handleDrag.lastY, sheet.available)
                        handleDrag.lastY = y
                    }
                }
            }
            // The title and Reset share a line unless a narrow sheet with
            // large text puts Reset under the title.
            GridLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 20
                Layout.rightMargin: 12
                Layout.topMargin: 4
                Layout.bottomMargin: 4
                columns: sheet.width < 600 && 14 * Theme.textScale > 20 ? 1 : 2
                Text {
                    Layout.fillWidth: true
                    text: AppLocalizations.homeSections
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
                    objectName: "homeSectionReorderReset"
                    Layout.alignment: Qt.AlignRight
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
                objectName: "homeSectionReorderHint"
                text: sheet.tv ? AppLocalizations.useUpDownRemoteToReorder : AppLocalizations.dragToReorder
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.bodySmall.font
                color: Theme.mutedText
            }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true

                LoadingState {
                    objectName: "homeSectionReorderLoading"
                    anchors.fill: parent
                    visible: sheet.model.body === HomeSectionReorderSheetModel.Body.loading
                    compact: true
                    title: AppLocalizations.loading
                    subtitle: AppLocalizations.settings
                }
                ErrorState {
                    objectName: "homeSectionReorderError"
                    anchors.fill: parent
                    visible: sheet.model.body === HomeSectionReorderSheetModel.Body.error
                    message: sheet.model.errorText
                    hasRetry: true
                    onRetry: sheet.model.retry()
                }

                OmbrixReorderableListView {
                    id: list
                    objectName: "homeSectionReorderList"
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 12
                    bottomMargin: 16
                    visible: !sheet.tv && sheet.hasData
                    model: visible ? sheet.model.rows : []
                    onReordered: (oldIndex, newIndex) => {
                        sheet.model.move(oldIndex, newIndex)
                        Qt.callLater(() => {
                            list.currentIndex = newIndex
                            if (list.currentItem) list.currentItem.forceActiveFocus(Qt.TabFocusReason)
                        })
                    }
                    delegate: OmbrixReorderableItem {
                        id: row
                        // A card of the model (a map: key, label, hidden, …).
                        required property var modelData
                        objectName: "homeSectionRow-" + row.modelData.key
                        Column {
                            width: parent.width
                            bottomPadding: 8
                            RowLayout {
                                width: parent.width
                                spacing: 8
                                SectionLabel {
                                    Layout.fillWidth: true
                                    card: row.modelData
                                    cardIndex: row.index
                                }
                                VisibilityToggleButton {
                                    objectName: "homeSectionEye"
                                    focus: true
                                    entryHidden: row.modelData.hidden
                                    onClicked: sheet.model.toggleVisibility(row.index)
                                }
                            }
                            StyleArea {
                                x: 8
                                width: parent.width - 16
                                card: row.modelData
                            }
                        }
                    }
                }
                Flickable {
                    id: cards
                    objectName: "homeSectionReorderCards"
                    anchors.fill: parent
                    visible: sheet.tv && sheet.hasData
                    contentWidth: width
                    contentHeight: cardColumn.implicitHeight + 8
                    boundsBehavior: Flickable.StopAtBounds
                    clip: true
                    Column {
                        id: cardColumn
                        x: 12
                        width: cards.width - 24
                        spacing: 8
                        Repeater {
                            id: cardRepeater
                            model: cards.visible ? sheet.model.rows : []
                            Column {
                                id: tvCard
                                // A card of the model (a map: key, label, hidden, …).
                                required property var modelData
                                required property int index
                                objectName: "homeSectionCard-" + tvCard.modelData.key
                                width: cardColumn.width
                                function focusButton(up: bool) { reorderCard.focusButton(up) }
                                readonly property Item upButton: reorderCard.upButton
                                readonly property Item downButton: reorderCard.downButton
                                TvReorderCard {
                                    id: reorderCard
                                    width: parent.width
                                    position: tvCard.index
                                    title: tvCard.modelData.label
                                    subtitle: tvCard.modelData.subtitle
                                    titleStruck: tvCard.modelData.hidden
                                    canMoveUp: tvCard.modelData.canMoveUp
                                    canMoveDown: tvCard.modelData.canMoveDown
                                    onMoveUpRequested: sheet.moveCard(tvCard.index, true)
                                    onMoveDownRequested: sheet.moveCard(tvCard.index, false)
                                    OmbrixIconButton {
                                        visible: tvCard.modelData.hasStyleArea
                                        label: AppLocalizations.homeSections
                                        glyph: tvCard.modelData.expanded ? Glyphs.chevronUp : Glyphs.chevronDown
                                        onClicked: sheet.model.toggleExpanded(tvCard.index)
                                    }
                                    VisibilityToggleButton {
                                        objectName: "homeSectionEye"
                                        entryHidden: tvCard.modelData.hidden
                                        onClicked: sheet.model.toggleVisibility(tvCard.index)
                                    }
                                }
                                StyleArea {
                                    x: 8
                                    width: parent.width - 16
                                    card: tvCard.modelData
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
