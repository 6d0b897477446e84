pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Lists

// The dialogs of the list actions of one screen: the action menu (a bottom
// sheet, a dialog on TV), the list form and the delete confirmation, each
// opened when the actions ask for it.
Item {
    id: host
    property ListActionsModel actions: null
    readonly property bool tv: FocusToolkit.tv
    readonly property alias menuSheet: sheet
    readonly property alias menuDialog: menuDialog
    readonly property alias deleteDialog: deleteDialog

    Connections {
        target: host.actions
        function onMenuRequested() {
            if (host.actions.menuAsDialog) menuDialog.open()
            else sheet.open()
        }
        function onFormRequested() {
            const form = formComponent.createObject(host, { "model": host.actions.form })
            form.closed.connect(() => form.destroy())
            form.open()
        }
        function onDeleteRequested() { deleteDialog.open() }
        function onDeleteClosed() { deleteDialog.close() }
    }

    Component {
        id: formComponent
        ListFormDialog {}
    }
    function chosen(edit: bool) {
        sheet.close()
        menuDialog.close()
        if (!host.actions) return
        if (edit) host.actions.chooseEdit()
        else host.actions.chooseDelete()
    }

    OmbrixBottomSheet {
        id: sheet
        objectName: "listActionSheet"
        useKit: true
        ListActionEntries {
            width: parent ? parent.width : 360
            actions: host.actions
            onChosen: (edit) => host.chosen(edit)
        }
    }

    OmbrixAlertDialog {
        id: menuDialog
        objectName: "listActionDialog"
        title: host.actions ? host.actions.menuTitle : ""
        closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
        ListDialogKeyGuard {
            window: host.Window.window
            active: menuDialog.opened
        }
        ListActionEntries {
            width: 360
            actions: host.actions
            onChosen: (edit) => host.chosen(edit)
        }
        actions: [
            OmbrixTextButton {
                text: AppLocalizations.cancel
                tvDialogStyle: true
                onClicked: menuDialog.close()
            }
        ]
    }

    OmbrixAlertDialog {
        id: deleteDialog
        objectName: "listDeleteDialog"
        title: AppLocalizations.deleteList
        text: host.actions ? host.actions.deleteText : ""
        closePolicy: host.actions && host.actions.deleting ? T.Popup.NoAutoClose : (T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside)
        onClosed: if (host.actions) host.actions.cancelDelete()
        ListDialogKeyGuard {
            window: host.Window.window
            active: host.tv && deleteDialog.opened
        }
        actions: [
            OmbrixTextButton {
                objectName: "listDeleteCancel"
                text: AppLocalizations.cancel
                tvDialogStyle: true
                focus: host.tv
                enabled: !host.actions || !host.actions.deleting
                onClicked: if (host.actions) host.actions.cancelDelete()
            },
            OmbrixFilledButton {
                objectName: "listDeleteConfirm"
                destructive: true
                text: AppLocalizations.delete_
                tvDialogStyle: true
                look: KitStyle.dangerButton
                busy: host.actions !== null && host.actions.deleting
                enabled: !host.actions || !host.actions.deleting
                onClicked: if (host.actions) host.actions.confirmDelete()
            }
        ]
    }
}
