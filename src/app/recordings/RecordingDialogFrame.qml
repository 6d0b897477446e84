pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Recordings

// The frame of every recording dialog: the kit's alert dialog with the
// dialog's title, its content scrolling, its actions at the end. Escape, the
// back key and a click outside close it without a value; it goes once its
// model closed.
OmbrixAlertDialog {
    id: root
    required property RecordingDialogModel dialog
    // The content's width (480 for the edit dialogs, 360 for the settings).
    property real bodyWidth: 480
    title: root.dialog.title
    maxWidth: root.bodyWidth + 2 * ModalLayout.dialogPadding
    onRejected: root.dialog.dismiss()
    onClosed: root.dialog.dismiss()
    Connections {
        target: root.dialog
        function onClosed() { root.close() }
    }
}
