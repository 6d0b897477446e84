pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Recordings

// "Record": the programme and its channel, the start and end margins, the
// every-airing switch, the effective range (following the clock), the
// late-start line, the error and, while it submits, a progress bar.
RecordingDialogFrame {
    id: root
    objectName: "recordingScheduleDialog"
    required property RecordingScheduleModel model
    dialog: root.model

    Timer {
        interval: 15000
        running: root.opened
        repeat: true
        onTriggered: root.model.tick()
    }

    Column {
        width: parent ? parent.width : 0
        spacing: 12
        Column {
            width: parent.width
            spacing: 2
            Text {
                objectName: "scheduleProgramme"
                width: parent.width
                text: root.model.programmeTitle
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.titleMedium.font
                color: Theme.text
            }
            Text {
                width: parent.width
                text: root.model.channelName
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: Theme.bodySmall.font
                color: Theme.mutedText
            }
        }
        RecordingOffsetControl {
            objectName: "scheduleStart"
            width: parent.width
            label: RecordingTexts.start
            value: root.model.before
            autofocus: root.model.tv
            changeable: !root.model.busy
            canDecrease: root.model.canStep(root.model.before, -1)
            canIncrease: root.model.canStep(root.model.before, 1)
            onChangeRequested: (value) => root.model.before = value
        }
        RecordingOffsetControl {
            objectName: "scheduleEnd"
            width: parent.width
            label: RecordingTexts.end
            value: root.model.after
            changeable: !root.model.busy
            canDecrease: root.model.canStep(root.model.after, -1)
            canIncrease: root.model.canStep(root.model.after, 1)
            onChangeRequested: (value) => root.model.after = value
        }
        OmbrixSwitchListTile {
            objectName: "scheduleRecurring"
            width: parent.width
            enabled: !root.model.busy
            title: RecordingTexts.recurring
            subtitle: RecordingTexts.recurringHint
            checked: root.model.recurring
            onChangeRequested: (value) => root.model.recurring = value
        }
        RecordingRangeBox {
            width: parent.width
            text: root.model.range
        }
        Text {
            objectName: "scheduleRemainingOnly"
            visible: root.model.remainingOnly
            width: parent.width
            text: RecordingTexts.remainingOnly
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.bodySmall.font
            color: Theme.mutedText
        }
        Text {
            objectName: "scheduleError"
            visible: root.model.error.length > 0
            width: parent.width
            text: root.model.error
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.bodySmall.font
            color: Theme.error
        }
        OmbrixLinearProgress {
            visible: root.model.busy
            width: parent.width
        }
    }
    actions: [
        OmbrixTextButton {
            objectName: "scheduleCancel"
            text: RecordingTexts.cancel
            enabled: !root.model.busy
            onClicked: root.model.dismiss()
        },
        OmbrixFilledButton {
            objectName: "scheduleRecord"
            text: RecordingTexts.record
            enabled: !root.model.busy
            onClicked: root.model.submit()
        }
    ]
}
