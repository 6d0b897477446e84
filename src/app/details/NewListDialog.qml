import QtQuick
import QtQuick.Templates as T
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Details

// "New list": the name field (focused), Cancel and Create. Create and the
// field's submit create the list with the trimmed name; a name of blanks
// does nothing, and a failure keeps the dialog open with the typed name.
OmbrixAlertDialog {
    id: dialog
    objectName: "newListDialog"
    property AddToListSheetModel model: null
    title: AppLocalizations.newList
    closePolicy: T.Popup.CloseOnEscape
    function submit() {
        if (dialog.model) dialog.model.createList(field.text)
    }
    Connections {
        target: dialog.model
        function onCreated() { dialog.close() }
    }

    TvTextField {
        id: field
        objectName: "newListName"
        width: parent ? parent.width : 280
        hint: AppLocalizations.listName
        textInputAction: "done"
        autofocus: true
        onSubmitted: dialog.submit()
    }

    actions: [
        OmbrixTextButton {
            objectName: "newListCancel"
            text: AppLocalizations.cancel
            onClicked: dialog.reject()
        },
        OmbrixFilledButton {
            objectName: "newListCreate"
            text: AppLocalizations.create
            onClicked: dialog.submit()
        }
    ]
}
