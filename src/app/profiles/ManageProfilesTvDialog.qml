pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Profiles

// The manage-profiles sheet's TV form, for the remote: a centred dialog at
// most 520 wide with the heading and the account's e-mail, one focusable
// row per profile (the first takes the focus; select opens its actions:
// edit, move up or down by one, delete) and sign-out. The rules and
// requests are the same model's as the sheet's, made for each opening.
OmbrixAlertDialog {
    id: dialog
    objectName: "manageProfilesTvDialog"
    property ProfileSelectionModel selection
    property ManageProfilesModel model: null
    // The profile whose row had the focus last: it keeps it when the rows
    // are made again (after a move the row stands elsewhere).
    property string focusedId

    maxWidth: 520
    onAboutToShow: {
        dialog.focusedId = ""
        dialog.model = dialog.selection ? dialog.selection.createManageModel(dialog) : null
    }
    onClosed: {
        if (dialog.model) dialog.model.destroy()
        dialog.model = null
    }
    onOpened: Qt.callLater(dialog.restoreFocus)

    function restoreFocus() {
        if (!dialog.opened || actionsDialog.visible || confirmDelete.visible) return
        let target = rows.count > 0 ? rows.itemAt(0) : null
        for (let i = 0; i < rows.count; ++i) {
            const row = rows.itemAt(i)
            if (row && row.profileId === dialog.focusedId) target = row
        }
        if (target) target.forceActiveFocus(Qt.TabFocusReason)
        else logOutRow.forceActiveFocus(Qt.TabFocusReason)
    }
    Connections {
        target: dialog.model
        function onChanged() { Qt.callLater(dialog.restoreFocus) }
    }

    ColumnLayout {
        width: parent ? parent.width : 0
        spacing: 0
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
            Layout.fillWidth: true
            Layout.topMargin: 4
            visible: text.length > 0
            text: dialog.model ? dialog.model.email : ""
            textFormat: Text.PlainText
            elide: Text.ElideMiddle
            font: Theme.bodySmall.font
            color: Theme.mutedText
        }
        OmbrixCircularProgress {
            Layout.alignment: Qt.AlignHCenter
            Layout.margins: 16
            visible: dialog.model !== null && dialog.model.listState === ManageProfilesModel.ListState.loading
        }
        Text {
            Layout.fillWidth: true
            Layout.topMargin: 16
            visible: dialog.model !== null && dialog.model.listState === ManageProfilesModel.ListState.error
            text: AppLocalizations.failedToLoadProfiles
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.bodyMedium.font
            color: Theme.mutedText
        }
        Text {
            Layout.fillWidth: true
            Layout.topMargin: 16
            Layout.bottomMargin: 8
            visible: dialog.model !== null && dialog.model.listState === ManageProfilesModel.ListState.rows
            text: AppLocalizations.selectProfileToManage
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.bodySmall.font
            color: Theme.mutedText
        }
        Repeater {
            id: rows
            model: dialog.model && dialog.model.listState === ManageProfilesModel.ListState.rows ? dialog.model.rows : []
            delegate: TvFocusable {
                id: row
                // A row of the model's list (a map: id, name, avatarUrl, …).
                required property var modelData
                required property int index
                readonly property string profileId: row.modelData.id
                objectName: "manageProfileTvRow-" + row.index
                Layout.fillWidth: true
                implicitHeight: 64
                borderRadius: 12
                Accessible.role: Accessible.Button
                Accessible.name: row.modelData.name
                onActiveFocusChanged: {
                    if (!row.activeFocus) return
                    dialog.focusedId = row.profileId
                    FocusToolkit.ensureVerticalFocusVisible(row)
                }
                onSelect: actionsDialog.show(row.modelData, row.index, dialog.model.tvActions(row.index))
                Rectangle {
                    anchors.fill: parent
                    radius: 12
                    color: row.focused ? Theme.surfaceContainerHigh : "transparent"
                }
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 12
                    spacing: 12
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
                    OmbrixIcon {
                        glyph: Glyphs.chevronRight
                        size: 20
                        color: Theme.mutedText
                    }
                }
            }
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.topMargin: 8
            Layout.bottomMargin: 4
            implicitHeight: 1
            color: Theme.outlineVariant
        }
        TvFocusableListTile {
            id: logOutRow
            objectName: "manageProfilesLogOut"
            Layout.fillWidth: true
            leadingGlyph: Glyphs.logOut
            title: AppLocalizations.logOut
            tint: Theme.danger
            onTapped: {
                const model = dialog.model
                dialog.close()
                if (model) model.logOut()
            }
        }
        Item { implicitHeight: 8 }
    }

    TvProfileActionsDialog {
        id: actionsDialog
        onChosen: (action) => {
            if (dialog.model && dialog.model.runTvAction(actionsDialog.index, action))
                confirmDelete.ask(actionsDialog.index)
        }
        onClosed: Qt.callLater(dialog.restoreFocus)
    }
    ProfileDeleteConfirmDialog {
        id: confirmDelete
        model: dialog.model
        onClosed: Qt.callLater(dialog.restoreFocus)
    }
}
