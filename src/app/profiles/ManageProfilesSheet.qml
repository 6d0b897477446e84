pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Profiles

// The manage-profiles sheet of the profile picker (`selection`): the
// account's profiles in the sheet's order (moved by the drag handle, or by
// Alt+Up / Alt+Down on a focused row), edit and delete per row, and
// sign-out. A delete asks first. Every rule and request is the model's,
// made for each opening.
OmbrixBottomSheet {
    id: sheet
    objectName: "manageProfilesSheet"
    property ProfileSelectionModel selection
    property ManageProfilesModel model: null
    useKit: true
    onAboutToShow: sheet.model = sheet.selection ? sheet.selection.createManageModel(sheet) : null
    onClosed: {
        if (sheet.model) sheet.model.destroy()
        sheet.model = null
    }
    onOpened: Qt.callLater(() => list.forceActiveFocus(Qt.TabFocusReason))

    ColumnLayout {
        width: sheet.width
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 20
            Layout.bottomMargin: 12
            Text {
                Layout.fillWidth: true
                text: AppLocalizations.manageProfiles
                textFormat: Text.PlainText
                font.family: Theme.titleLarge.font.family
                font.pointSize: Theme.titleLarge.font.pointSize
                font.bold: true
                color: Theme.text
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Text {
                objectName: "manageProfilesEmail"
                visible: text.length > 0
                text: sheet.model ? sheet.model.email : ""
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                Layout.maximumWidth: sheet.width / 2
                font: Theme.bodySmall.font
                color: Theme.mutedText
            }
        }

        OmbrixCircularProgress {
            Layout.alignment: Qt.AlignHCenter
            Layout.margins: 16
            visible: sheet.model !== null && sheet.model.listState === ManageProfilesModel.ListState.loading
        }
        Text {
            Layout.fillWidth: true
            Layout.margins: 20
            visible: sheet.model !== null && sheet.model.listState === ManageProfilesModel.ListState.error
            text: AppLocalizations.failedToLoadProfiles
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.bodyMedium.font
            color: Theme.mutedText
        }

        OmbrixReorderableListView {
            id: list
            objectName: "manageProfilesList"
            Layout.fillWidth: true
            Layout.preferredHeight: contentHeight
            visible: sheet.model !== null && sheet.model.listState === ManageProfilesModel.ListState.rows
            interactive: false
            model: sheet.model ? sheet.model.rows : []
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
                // A row of the model's list (a map: id, name, avatarUrl, …).
                required property var modelData
                objectName: "manageProfileRow-" + row.index
                movable: sheet.model !== null && sheet.model.canReorder
                Keys.onReturnPressed: sheet.model.edit(row.index)
                Keys.onEnterPressed: sheet.model.edit(row.index)

                RowLayout {
                    width: parent.width
                    height: 64
                    spacing: 12
                    Item { implicitWidth: 8 }
                    ProfileAvatarTile {
                        size: 40
                        cornerRadius: 10
                        value: row.modelData.avatarUrl
                        hasValue: row.modelData.hasAvatar
                        name: row.modelData.name
                        kids: row.modelData.isKids
                    }
                    Column {
                        Layout.fillWidth: true
                        Text {
                            width: parent.width
                            text: row.modelData.name
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font: Theme.titleSmall.font
                            color: Theme.text
                        }
                        Text {
                            width: parent.width
                            visible: text.length > 0
                            text: row.modelData.subtitle
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font: Theme.bodySmall.font
                            color: Theme.mutedText
                        }
                    }
                    OmbrixIconButton {
                        objectName: "editProfileButton"
                        glyph: Glyphs.pencil
                        label: AppLocalizations.editProfile + ": " + row.modelData.name
                        focusPolicy: Qt.NoFocus
                        onClicked: sheet.model.edit(row.index)
                    }
                    OmbrixIconButton {
                        objectName: "deleteProfileButton"
                        visible: sheet.model !== null && sheet.model.canReorder
                        glyph: Glyphs.trash2
                        label: AppLocalizations.deleteProfile + ": " + row.modelData.name
                        focusPolicy: Qt.NoFocus
                        onClicked: confirmDelete.ask(row.index)
                    }
                }
                TapHandler { onTapped: sheet.model.edit(row.index) }
                Keys.onDeletePressed: if (sheet.model.canReorder) confirmDelete.ask(row.index)
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.topMargin: 8
            implicitHeight: 1
            color: Theme.outlineVariant
        }
        AbstractButton {
            id: logOutRow
            objectName: "manageProfilesLogOut"
            Layout.fillWidth: true
            focusPolicy: Qt.StrongFocus
            padding: 16
            Accessible.name: AppLocalizations.logOut
            onClicked: {
                const model = sheet.model
                sheet.close()
                if (model) model.logOut()
            }
            Keys.onReturnPressed: logOutRow.clicked()
            Keys.onEnterPressed: logOutRow.clicked()
            background: Item {
                FocusRing {
                    anchors.fill: parent
                    anchors.margins: 4
                    visible: logOutRow.visualFocus
                }
            }
            contentItem: Row {
                spacing: 12
                OmbrixIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: Glyphs.logOut
                    size: 20
                    color: Theme.danger
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: AppLocalizations.logOut
                    textFormat: Text.PlainText
                    font: Theme.titleSmall.font
                    color: Theme.danger
                }
            }
        }
        Item { implicitHeight: 8 }
    }

    ProfileDeleteConfirmDialog {
        id: confirmDelete
        model: sheet.model
    }
}
