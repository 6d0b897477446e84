import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Lists
import QtQuick.Templates as T

// Asks for the name of a new list: Save and the keyboard's done action
// accept the trimmed name, and only when it is not empty (the dialog stays
// open otherwise); Cancel closes it with nothing.
OmbrixAlertDialog {
    id: dialog
    objectName: "createListDialog"
    property ContentListsPageModel model: null
    readonly property string name: dialog.model ? dialog.model.acceptedListName(field.text) : ""
    function submit() {
        if (dialog.name.length > 0) dialog.accept()
    }
    title: AppLocalizations.createNewList
    closePolicy: T.Popup.CloseOnEscape

    TvTextField {
        id: field
        objectName: "createListName"
        width: parent ? parent.width : 280
        label: AppLocalizations.listName
        textInputAction: "done"
        autofocus: true
        onSubmitted: dialog.submit()
    }

    actions: [
        OmbrixTextButton {
            objectName: "createListCancel"
            text: AppLocalizations.cancel
            onClicked: dialog.reject()
        },
        OmbrixFilledButton {
            objectName: "createListSave"
            text: AppLocalizations.save
            onClicked: dialog.submit()
        }
    ]
}
