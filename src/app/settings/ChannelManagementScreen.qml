pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Settings

// "/settings/live/channels": the category selector, then the channels of
// the chosen category with search, hide, rename and a reorder mode (drag
// or Alt+Up / Alt+Down; on TV the Up and Down buttons of each card).
// Escape goes back.
Page {
    id: page
    // The router's entry: a map of the route's fields (RouterModel), so a var.
    property var entry: ({})
    property RouterModel router
    readonly property AppContent app: StartupGate.content as AppContent
    // A model made by a test or a screenshot, else the page's own.
    property ChannelManagementModel injected: null
    readonly property ChannelManagementModel model: page.injected !== null ? page.injected : own
    readonly property bool tv: FocusToolkit.tv
    focus: true

    ChannelManagementModel {
        id: own
        content: page.injected === null ? page.app : null
        tv: FocusToolkit.tv
    }

    function goBack() {
        if (page.router && page.router.canPop) page.router.pop()
    }
    Keys.onEscapePressed: page.goBack()
    Keys.onBackPressed: page.goBack()

    background: Rectangle { color: Theme.scaffoldBackground }

    header: OmbrixAppBar {
        title: AppLocalizations.manageChannels
        titleObjectName: "channelManagementTitle"
        canGoBack: page.router !== null && page.router.canPop
        onBackRequested: page.goBack()
    }

    // Centred states of the category list.
    OmbrixCircularProgress {
        anchors.centerIn: parent
        visible: page.model.categoriesView === ChannelManagementModel.CategoriesLoading
    }
    Text {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 480)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        visible: page.model.categoriesView === ChannelManagementModel.CategoriesFailed
                 || page.model.categoriesView === ChannelManagementModel.NoCategories
        text: page.model.categoriesView === ChannelManagementModel.CategoriesFailed
              ? AppLocalizations.errorLoadingCategories : AppLocalizations.noLiveCategories
        textFormat: Text.PlainText
        color: page.model.categoriesView === ChannelManagementModel.CategoriesFailed ? Theme.text : Theme.mutedText
        font: Theme.bodyMedium.font
    }

    ColumnLayout {
        id: body
        anchors.fill: parent
        spacing: 0
        visible: page.model.categoriesView === ChannelManagementModel.CategoriesReady

        // The selector: the chosen category and its sources.
        ItemDelegate {
            id: selector
            objectName: "categorySelector"
            Layout.fillWidth: true
            focus: true
            Accessible.name: AppLocalizations.selectCategory
            padding: 16
            onClicked: picker.open()
            Keys.onReturnPressed: picker.open()
            Keys.onEnterPressed: picker.open()
            Keys.onDownPressed: page.model.reorderMode ? reorderButton.forceActiveFocus() : searchField.forceActiveFocus()
            background: Rectangle {
                color: selector.hovered ? KitStyle.rowHover : "transparent"
                FocusRing {
                    anchors.fill: parent
                    anchors.margins: 2
                    visible: selector.activeFocus
                }
            }
            contentItem: RowLayout {
                spacing: 12
                OmbrixIcon {
                    glyph: Glyphs.tv
                    size: 22
                    color: Theme.mutedText
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Text {
                        objectName: "selectedCategoryName"
                        Layout.fillWidth: true
                        text: page.model.selectedName
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: 18
                        font.weight: Font.Medium
                        color: Theme.text
                    }
                    Text {
                        Layout.fillWidth: true
                        visible: text.length > 0
                        text: page.model.selectedSubtitle
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: 13
                        color: Theme.mutedText
                    }
                }
                OmbrixIcon {
                    glyph: Glyphs.chevronDown
                    size: 20
                    color: Theme.mutedText
                }
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: KitStyle.divider
        }

        // The list header: the hint, Reorder / Done, and the search field.
        ColumnLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            spacing: 8
            visible: page.model.listView !== ChannelManagementModel.EmptyCategory
                     && page.model.listView !== ChannelManagementModel.ListFailed
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                Text {
                    objectName: "reorderHint"
                    Layout.fillWidth: true
                    text: page.model.hint
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 13
                    color: Theme.mutedText
                }
                OmbrixTextButton {
                    id: reorderButton
                    objectName: "reorderButton"
                    glyph: page.model.reorderMode ? Glyphs.check : Glyphs.arrowDown
                    text: page.model.reorderMode ? AppLocalizations.done : AppLocalizations.reorder
                    accent: true
                    onClicked: page.model.toggleReorder()
                    Keys.onDownPressed: page.focusList()
                    Keys.onUpPressed: selector.forceActiveFocus()
                }
            }
            TvTextField {
                id: searchField
                objectName: "channelSearchField"
                Layout.fillWidth: true
                visible: !page.model.reorderMode
                label: page.tv ? "" : AppLocalizations.searchChannels
                hint: page.tv ? AppLocalizations.searchChannels : ""
                onChanged: (text) => page.model.setQuery(text)
                Keys.onDownPressed: page.focusList()
                Keys.onUpPressed: reorderButton.forceActiveFocus()
                Connections {
                    target: page.model
                    function onChanged() { if (page.model.query.length === 0 && searchField.text.length > 0) searchField.text = "" }
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            OmbrixCircularProgress {
                anchors.centerIn: parent
                visible: page.model.listView === ChannelManagementModel.ListLoading
            }
            Column {
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, 480)
                spacing: 12
                visible: page.model.listView === ChannelManagementModel.ListFailed
                Text {
                    objectName: "channelListError"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: page.model.listError
                    textFormat: Text.PlainText
                    color: Theme.text
                    font: Theme.bodyMedium.font
                }
                OmbrixFilledButton {
                    objectName: "channelListRetry"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: AppLocalizations.retry
                    onClicked: page.model.retry()
                }
            }
            Text {
                objectName: "channelListEmpty"
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, 480)
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                visible: page.model.listView === ChannelManagementModel.EmptyCategory
                         || page.model.listView === ChannelManagementModel.NoMatch
                text: page.model.listView === ChannelManagementModel.NoMatch
                      ? AppLocalizations.noChannelsMatch : AppLocalizations.noChannelsInCategory
                textFormat: Text.PlainText
                color: Theme.mutedText
                font: Theme.bodyMedium.font
            }

            OmbrixReorderableListView {
                id: list
                objectName: "channelList"
                anchors.fill: parent
                clip: true
                visible: page.model.listView === ChannelManagementModel.ListReady
                model: page.model.rows
                keyNavigationEnabled: true
                onReordered: (oldIndex, newIndex) => {
                    page.model.move(oldIndex, newIndex)
                    Qt.callLater(() => {
                        list.currentIndex = newIndex
                        if (list.currentItem) list.currentItem.forceActiveFocus(Qt.TabFocusReason)
                    })
                }
                onContentYChanged: page.model.scrolled(contentY - originY, contentHeight, height)
                onContentHeightChanged: page.model.scrolled(contentY - originY, contentHeight, height)
                Keys.onUpPressed: (event) => {
                    if (list.currentIndex <= 0) searchField.visible ? searchField.forceActiveFocus() : reorderButton.forceActiveFocus()
                    else event.accepted = false
                }
                delegate: OmbrixReorderableItem {
                    id: row
                    required property string channelId
                    required property string name
                    required property string poster
                    required property bool hidden
                    required property bool renamed
                    required property bool canMoveUp
                    required property bool canMoveDown
                    objectName: "channelRow-" + row.channelId
                    width: ListView.view.width
                    movable: page.model.reorderMode && !page.tv
                    // The TV card's Up or Down button takes the focus.
                    function focusCard(up: bool) {
                        card.focusButton(up)
                    }
                    Keys.onReturnPressed: page.openRename(row.index)
                    Keys.onSpacePressed: page.model.toggleHidden(row.index)

                    RowLayout {
                        visible: !page.tv
                        width: parent.width
                        height: visible ? 60 : 0
                        spacing: 12
                        ChannelPicture { Layout.leftMargin: 16; url: row.poster }
                        ChannelName {
                            Layout.fillWidth: true
                            text: row.name
                            struck: row.hidden
                        }
                        OmbrixIconButton {
                            objectName: "renameButton"
                            glyph: Glyphs.pencil
                            label: AppLocalizations.rename
                            focusPolicy: Qt.NoFocus
                            onClicked: page.openRename(row.index)
                        }
                        OmbrixIconButton {
                            objectName: "visibilityButton"
                            Layout.rightMargin: 8
                            glyph: row.hidden ? Glyphs.eyeOff : Glyphs.eye
                            label: row.hidden ? AppLocalizations.show : AppLocalizations.hide
                            focusPolicy: Qt.NoFocus
                            onClicked: page.model.toggleHidden(row.index)
                        }
                    }
                    TvReorderCard {
                        id: card
                        visible: page.tv
                        width: parent.width
                        height: visible ? implicitHeight : 0
                        position: row.index
                        title: row.name
                        titleStruck: row.hidden
                        subtitle: row.renamed ? AppLocalizations.rename : ""
                        canMoveUp: page.model.reorderMode && row.canMoveUp
                        canMoveDown: page.model.reorderMode && row.canMoveDown
                        onMoveUpRequested: page.moveCard(row.index, true)
                        onMoveDownRequested: page.moveCard(row.index, false)
                        OmbrixTextButton {
                            objectName: "tvVisibilityButton"
                            glyph: row.hidden ? Glyphs.eyeOff : Glyphs.eye
                            text: row.hidden ? AppLocalizations.show : AppLocalizations.hide
                            onClicked: page.model.toggleHidden(row.index)
                        }
                        OmbrixTextButton {
                            objectName: "tvRenameButton"
                            glyph: Glyphs.pencil
                            text: AppLocalizations.rename
                            onClicked: page.openRename(row.index)
                        }
                    }
                }
            }
        }
    }

    component ChannelPicture: Item {
        id: picture
        property string url
        implicitWidth: 40
        implicitHeight: 40
        OmbrixIcon {
            anchors.centerIn: parent
            visible: image.status !== Image.Ready
            glyph: Glyphs.tvMinimal
            size: 24
            color: Theme.mutedText
        }
        Image {
            id: image
            anchors.fill: parent
            source: picture.url.length > 0 ? NetworkImages.source(picture.url) : ""
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            visible: status === Image.Ready
        }
    }
    component ChannelName: Text {
        property bool struck: false
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: 18
        font.weight: Font.Medium
        font.strikeout: struck
        color: struck ? Theme.mutedText : Theme.text
    }

    // The list's current row (the first when none) takes the focus.
    function focusList() {
        if (list.count === 0) return
        if (list.currentIndex < 0) list.currentIndex = 0
        list.positionViewAtIndex(list.currentIndex, ListView.Contain)
        if (list.currentItem) list.currentItem.forceActiveFocus(Qt.TabFocusReason)
    }

    // Up and Down on a TV card: the same button of the moved card keeps the focus.
    function moveCard(index: int, up: bool) {
        if (up) page.model.moveUp(index)
        else page.model.moveDown(index)
        const target = up ? index - 1 : index + 1
        Qt.callLater(() => {
            list.positionViewAtIndex(target, ListView.Contain)
            const item = list.itemAtIndex(target)
            if (item) item.focusCard(up)
        })
    }

    property int renameRow: -1
    function openRename(index: int) {
        const inputs = page.model.renameDialog(index)
        page.renameRow = index
        renameField.text = inputs.text
        renameField.hint = inputs.hint
        resetButton.visible = inputs.canReset
        renameDialog.open()
    }

    OmbrixBottomSheet {
        id: picker
        objectName: "categoryPicker"
        ListView {
            id: pickerList
            implicitHeight: contentHeight
            interactive: contentHeight > height
            focus: true
            keyNavigationEnabled: true
            currentIndex: page.model.selectedIndex
            model: page.model.categories
            delegate: ItemDelegate {
                id: pickerRow
                // A map of the model's category list: id, name, subtitle, selected.
                required property var modelData
                required property int index
                objectName: "pickerRow-" + pickerRow.modelData.id
                width: ListView.view.width
                focus: pickerRow.ListView.isCurrentItem
                padding: 16
                onClicked: {
                    page.model.selectCategory(pickerRow.index)
                    picker.closeWith(pickerRow.index)
                }
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                background: Rectangle {
                    color: pickerRow.hovered ? KitStyle.rowHover : "transparent"
                    FocusRing { anchors.fill: parent; anchors.margins: 2; visible: pickerRow.activeFocus }
                    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: KitStyle.divider }
                }
                contentItem: RowLayout {
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Text {
                            Layout.fillWidth: true
                            text: pickerRow.modelData.name
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font: Theme.bodyLarge.font
                            color: Theme.text
                        }
                        Text {
                            Layout.fillWidth: true
                            visible: text.length > 0
                            text: pickerRow.modelData.subtitle
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.pixelSize: 13
                            color: Theme.mutedText
                        }
                    }
                    OmbrixIcon {
                        visible: pickerRow.modelData.selected
                        glyph: Glyphs.check
                        size: 20
                        color: Theme.primary
                    }
                }
            }
        }
        onClosedWith: selector.forceActiveFocus()
    }

    OmbrixAlertDialog {
        id: renameDialog
        objectName: "renameDialog"
        title: AppLocalizations.renameChannel
        onAccepted: page.model.applyRename(page.renameRow, renameField.text.trim())
        onOpened: renameField.forceActiveFocus()
        TvTextField {
            id: renameField
            objectName: "renameField"
            width: parent ? parent.width : 320
            borderless: true
            focus: true
            onSubmitted: renameDialog.accept()
        }
        actions: [
            OmbrixTextButton {
                id: resetButton
                objectName: "renameReset"
                tvDialogStyle: page.tv
                text: AppLocalizations.resetName
                onClicked: {
                    page.model.applyRename(page.renameRow, "__clear__")
                    renameDialog.close()
                }
            },
            OmbrixTextButton {
                objectName: "renameCancel"
                tvDialogStyle: page.tv
                text: AppLocalizations.cancel
                onClicked: renameDialog.reject()
            },
            OmbrixFilledButton {
                objectName: "renameSave"
                tvDialogStyle: page.tv
                text: AppLocalizations.save
                onClicked: renameDialog.accept()
            }
        ]
    }
}
