import QtQuick
import QtQuick.Templates as T
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Details

// The community view in a dialog of its own (at most 560 wide and 85 % of
// the window high, 20 and 24 in from its edges); a click outside or Escape
// closes it. The view is made anew at each opening.
T.Dialog {
    id: dialog
    objectName: "ombrixPointViewDialog"
    property AppContent app: StartupGate.content as AppContent
    property int tmdbId: 0
    property string type
    // The title text is the dialog's own `title`.
    readonly property real overlayWidth: T.Overlay.overlay ? T.Overlay.overlay.width : 0
    readonly property real overlayHeight: T.Overlay.overlay ? T.Overlay.overlay.height : 0
    readonly property OmbrixPointView view: loader.item as OmbrixPointView
    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    dim: true
    focus: true
    padding: 0
    width: Math.min(560, dialog.overlayWidth - 40)
    height: Math.min(dialog.overlayHeight * 0.85, dialog.overlayHeight - 48)
    closePolicy: T.Popup.CloseOnPressOutside
    T.Overlay.modal: Rectangle { color: KitStyle.barrier }
    background: Rectangle {
        color: KitStyle.dialogBackground
        radius: 24
    }
    // Its parts are named, so it is made at once rather than deferred.
    contentItem: Loader {  // qmllint disable deferred-property-id
        id: loader
        active: dialog.visible
        focus: true
        clip: true
        sourceComponent: OmbrixPointView {
            focus: true
            model: OmbrixPointViewModel {
                content: dialog.app
                tmdbId: dialog.tmdbId
                type: dialog.type
                title: dialog.title
            }
            onCloseRequested: dialog.close()
        }
    }
}
