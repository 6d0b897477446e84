import QtQuick
import QtQuick.Templates as T
import Ombrix.Runtime
import Ombrix.Domain
import Ombrix.Kit
import Ombrix.Details

// The rating form after playback, standalone: a dialog of its own (at most
// 480 wide and 85 % of the window high, 20 and 24 in from its edges) around
// the form of the title OmbrixPointPromptModel names. It closes when the
// form finishes; Escape or a click outside close it unless a save runs.
T.Dialog {
    id: dialog
    objectName: "ombrixPointPrompt"
    readonly property real overlayWidth: T.Overlay.overlay ? T.Overlay.overlay.width : 0
    readonly property real overlayHeight: T.Overlay.overlay ? T.Overlay.overlay.height : 0
    readonly property RateFormModel form: loader.item ? (loader.item as RateForm).model : null
    anchors.centerIn: T.Overlay.overlay
    modal: true
    dim: true
    focus: true
    padding: 0
    width: Math.min(480, dialog.overlayWidth - 40)
    height: Math.min(loader.item ? loader.item.implicitHeight : 200, dialog.overlayHeight * 0.85,
                     dialog.overlayHeight - 48)
    visible: OmbrixPointPromptModel.shown
    closePolicy: dialog.form && dialog.form.saving ? T.Popup.NoAutoClose
                                                  : T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    onClosed: OmbrixPointPromptModel.close()
    T.Overlay.modal: Rectangle { color: KitStyle.barrier }
    background: Rectangle {
        color: KitStyle.dialogBackground
        radius: 24
        clip: true
    }
    // Its parts are named, so it is made at once rather than deferred.
    contentItem: Loader {  // qmllint disable deferred-property-id
        id: loader
        active: OmbrixPointPromptModel.shown
        focus: true
        sourceComponent: RateForm {
            focus: true
            model: RateFormModel {
                prompt: true
                tmdbId: OmbrixPointPromptModel.tmdbId
                type: OmbrixPointPromptModel.type
                title: OmbrixPointPromptModel.title
            }
            onFinished: OmbrixPointPromptModel.close()
        }
    }
}
