import QtQuick
import QtQuick.Templates as T
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Details

// "Mark previous episodes as watched?": "Only this episode" answers no,
// "Mark all as watched" (focused first) yes; Escape gives no answer.
OmbrixAlertDialog {
    id: dialog
    objectName: "previousEpisodesDialog"
    required property PreviousEpisodesPromptModel model
    title: dialog.model.title
    text: dialog.model.body
    closePolicy: T.Popup.CloseOnEscape
    onClosed: dialog.model.dismiss()
    Connections {
        target: dialog.model
        function onCloseRequested() { dialog.close() }
    }
    actions: [
        OmbrixTextButton {
            objectName: "previousEpisodesOnlyThis"
            text: AppLocalizations.onlyThisEpisode
            onClicked: dialog.model.answer(false)
        },
        OmbrixFilledButton {
            objectName: "previousEpisodesMarkAll"
            text: AppLocalizations.markPreviousEpisodesConfirm
            onClicked: dialog.model.answer(true)
        }
    ]
}
