pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Recordings

// The margins of one planned recording, the range they give and the error
// of a save; every control is disabled while it saves.
RecordingDialogFrame {
    id: root
    objectName: "recordingJobEditDialog"
    required property RecordingJobEditModel model
    dialog: root.model

    Column {
        width: parent ? parent.width : 0
        spacing: 12
        RecordingOffsetControl {
            objectName: "jobEditStart"
            width: parent.width
            label: RecordingTexts.start
            value: root.model.before
            kit: true
            autofocus: root.model.tv
            changeable: !root.model.busy
            canDecrease: root.model.canStep(root.model.before, -1)
            canIncrease: root.model.canStep(root.model.before, 1)
            onChangeRequested: (value) => root.model.before = value
        }
        RecordingOffsetControl {
            objectName: "jobEditEnd"
            width: parent.width
            label: RecordingTexts.end
            value: root.model.after
            kit: true
            changeable: !root.model.busy
            canDecrease: root.model.canStep(root.model.after, -1)
            canIncrease: root.model.canStep(root.model.after, 1)
            onChangeRequested: (value) => root.model.after = value
        }
        RecordingRangeBox {
            width: parent.width
            text: root.model.preview
        }
        Text {
            objectName: "jobEditError"
            visible: root.model.error.length > 0
            width: parent.width
            text: root.model.error
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.bodySmall.font
            color: Theme.error
        }
    }
    actions: [
        OmbrixTextButton {
            objectName: "jobEditCancel"
            text: RecordingTexts.cancel
            enabled: !root.model.busy
            onClicked: root.model.dismiss()
        },
        OmbrixFilledButton {
            objectName: "jobEditSave"
            text: RecordingTexts.save
            enabled: !root.model.busy
            onClicked: root.model.save()
        }
    ]
}
