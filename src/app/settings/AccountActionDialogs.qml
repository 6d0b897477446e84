pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Settings

// The dialogs of the account page, opened by the actions' `dialog`: log out
// all devices, delete the account (with its password field) and the
// question before preference sync is turned on.
Item {
    id: root
    required property AccountActionsModel actions
    readonly property int dialog: root.actions.dialog

    OmbrixAlertDialog {
        id: logoutAll
        objectName: "logoutAllDialog"
        visible: root.dialog === AccountActionsModel.LogoutAll
        title: AppLocalizations.logOutAllDevices
        text: AppLocalizations.logOutAllDevicesConfirm
        onRejected: root.actions.closeDialog()
        onClosed: root.actions.closeDialog()
        actions: [
            OmbrixTextButton {
                objectName: "logoutAllCancel"
                text: AppLocalizations.cancel
                onClicked: root.actions.closeDialog()
            },
            OmbrixTextButton {
                objectName: "logoutAllConfirm"
                destructive: true
                text: AppLocalizations.logOut
                foreground: Theme.danger
                onClicked: root.actions.confirmLogoutAll()
            }
        ]
    }

    OmbrixAlertDialog {
        id: deletion
        objectName: "deleteAccountDialog"
        visible: root.dialog === AccountActionsModel.DeleteAccount
        title: AppLocalizations.deleteAccountDialogTitle
        text: AppLocalizations.deleteAccountDialogBody
        onRejected: root.actions.closeDialog()
        onClosed: root.actions.closeDialog()
        onOpened: {
            password.text = root.actions.password
            password.forceActiveFocus(Qt.TabFocusReason)
        }
        Column {
            width: parent ? parent.width : 0
            topPadding: 16
            TvTextField {
                id: password
                objectName: "deleteAccountPassword"
                width: parent.width
                label: AppLocalizations.password
                isPassword: true
                obscureText: true
                enabled: !root.actions.deleting
                text: root.actions.password
                onChanged: (value) => root.actions.password = value
                onSubmitted: root.actions.deleteAccount()
            }
        }
        actions: [
            OmbrixTextButton {
                objectName: "deleteAccountCancel"
                text: AppLocalizations.cancel
                onClicked: root.actions.closeDialog()
            },
            OmbrixFilledButton {
                objectName: "deleteAccountConfirm"
                destructive: true
                text: AppLocalizations.deleteAccountConfirmButton
                look: KitStyle.dangerButton
                enabled: !root.actions.deleting
                busy: root.actions.deleting
                onClicked: root.actions.deleteAccount()
            }
        ]
    }

    OmbrixAlertDialog {
        objectName: "syncConfirmDialog"
        visible: root.dialog === AccountActionsModel.SyncConfirm
        title: AppLocalizations.profilePreferencesSyncEnableTitle
        text: AppLocalizations.profilePreferencesSyncEnableBody
        onRejected: root.actions.answerSyncConfirm(false)
        onClosed: root.actions.answerSyncConfirm(false)
        actions: [
            OmbrixTextButton {
                objectName: "syncConfirmCancel"
                text: AppLocalizations.cancel
                onClicked: root.actions.answerSyncConfirm(false)
            },
            OmbrixFilledButton {
                objectName: "syncConfirmAccept"
                text: AppLocalizations.profilePreferencesSyncEnableConfirm
                onClicked: root.actions.answerSyncConfirm(true)
            }
        ]
    }
}
