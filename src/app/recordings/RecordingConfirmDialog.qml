pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Recordings

// A confirmation: the message (and, for an overlap, the other recording's
// title, range and profile), the secondary action and the confirm action.
RecordingDialogFrame {
    id: root
    objectName: "recordingConfirmDialog"
    required property RecordingConfirmModel model
    dialog: root.model
    bodyWidth: 480
    onOpened: (root.model.tv ? secondary : confirm).forceActiveFocus(Qt.TabFocusReason)

    Column {
        width: parent ? parent.width : 0
        spacing: 8
        Text {
            objectName: "recordingConfirmMessage"
            width: parent.width
            text: root.model.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.bodyMedium.font
            color: Theme.text
        }
        Text {
            visible: root.model.detailTitle.length > 0
            width: parent.width
            topPadding: 8
            text: root.model.detailTitle
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.titleMedium.font
            color: Theme.text
        }
        Text {
            visible: root.model.detailText.length > 0
            width: parent.width
            text: root.model.detailText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.bodySmall.font
            color: Theme.mutedText
        }
    }
    actions: [
        OmbrixTextButton {
            id: secondary
            objectName: "recordingConfirmSecondary"
            text: root.model.secondaryLabel
            onClicked: root.model.closeWith(false)
        },
        OmbrixFilledButton {
            id: confirm
            objectName: "recordingConfirmAccept"
            text: root.model.confirmLabel
            onClicked: root.model.closeWith(true)
        }
    ]
}
