pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Kit

// The toaster of the application content (placed last, over everything):
// the toasts that overlap in time stacked at the bottom end of the window,
// newest lowest. Pointer events pass through everywhere but the toasts.
Toaster {
    id: toaster
    objectName: "ombrixToaster"

    Column {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        width: Math.min(380, toaster.width - 32)
        spacing: 8

        Repeater {
            model: toaster.toasts
            OmbrixToast {
                required property int toastId
                required property string title
                required property string icon
                required property string actionLabel
                width: parent.width
                text: title
                glyph: icon
                action: actionLabel
                onActionPressed: toaster.pressAction(toastId)
            }
        }
    }
}
