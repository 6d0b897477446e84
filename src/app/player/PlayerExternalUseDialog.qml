pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Ombrix.Domain
import Ombrix.Kit

// Asked when every connection of the subscription is in use elsewhere:
// "Continue" (focused first) plays anyway; the other button, Escape or Back
// decline. A click outside does not close it.
OmbrixAlertDialog {
    id: dialog
    objectName: "externalUseDialog"
    required property ExternalUseDialogModel model
    readonly property bool wanted: dialog.model?.visible ?? false

    title: dialog.model?.title ?? ""
    text: dialog.model?.message ?? ""
    closePolicy: T.Popup.CloseOnEscape
    onWantedChanged: dialog.wanted ? dialog.open() : dialog.close()
    Component.onCompleted: if (dialog.wanted) dialog.open()
    onClosed: dialog.model?.dismiss()

    actions: [
        OmbrixTextButton {
            objectName: "externalUseDecline"
            text: dialog.model?.declineLabel ?? ""
            onClicked: dialog.model?.answer(false)
        },
        OmbrixFilledButton {
            objectName: "externalUseContinue"
            text: dialog.model?.continueLabel ?? ""
            onClicked: dialog.model?.answer(true)
        }
    ]
}
