import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Profiles

// The confirmation before a profile of the manage-profiles sheet (or its TV
// dialog) is deleted: Cancel (focused first) keeps it, Delete removes it
// through `model`.
OmbrixAlertDialog {
    id: confirmDelete
    objectName: "deleteProfileDialog"
    property ManageProfilesModel model: null
    property int index: -1
    function ask(index) {
        confirmDelete.index = index
        confirmDelete.text = confirmDelete.model.deleteQuestion(index)
        confirmDelete.open()
    }
    title: AppLocalizations.deleteProfile
    actions: [
        OmbrixTextButton {
            id: keepButton
            objectName: "deleteProfileCancel"
            text: AppLocalizations.cancel
            onClicked: confirmDelete.reject()
        },
        OmbrixFilledButton {
            objectName: "deleteProfileConfirm"
            destructive: true
            styled: true
            look: KitStyle.dangerButton
            text: AppLocalizations.delete_
            onClicked: {
                confirmDelete.accept()
                confirmDelete.model.remove(confirmDelete.index)
            }
        }
    ]
    onOpened: Qt.callLater(() => keepButton.forceActiveFocus(Qt.TabFocusReason))
}
