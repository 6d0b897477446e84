pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Ombrix.Domain
import Ombrix.Kit

// The refusal of a stream slot: the reason and one OK button, which takes
// the focus. A click outside does not close it.
OmbrixAlertDialog {
    id: dialog
    objectName: "streamBlockedDialog"
    required property StreamBlockedDialogModel model
    readonly property bool wanted: dialog.model?.visible ?? false

    title: dialog.model?.title ?? ""
    text: dialog.model?.message ?? ""
    closePolicy: T.Popup.CloseOnEscape
    onWantedChanged: dialog.wanted ? dialog.open() : dialog.close()
    Component.onCompleted: if (dialog.wanted) dialog.open()
    onClosed: dialog.model?.close()

    actions: [
        OmbrixFilledButton {
            objectName: "streamBlockedOk"
            text: dialog.model?.okLabel ?? ""
            onClicked: dialog.model?.close()
        }
    ]
}
