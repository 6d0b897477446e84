pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Recordings

// Opens the recording dialogs that `host` asks for, each drawn by the view
// of its kind and destroyed once it closed.
Item {
    id: root
    required property RecordingDialogHost host

    Connections {
        target: root.host
        function onDialogRequested(dialog: RecordingDialogModel) {
            let view = null
            switch (dialog.kind) {
            case RecordingDialogModel.Kind.confirm:
            case RecordingDialogModel.Kind.conflict:
                view = confirmView; break
            case RecordingDialogModel.Kind.editJob:
                view = jobView; break
            case RecordingDialogModel.Kind.editRule:
                view = ruleView; break
            case RecordingDialogModel.Kind.settings:
                view = settingsView; break
            case RecordingDialogModel.Kind.schedule:
                view = scheduleView; break
            }
            const shown = view.createObject(root, { "model": dialog })
            shown.closed.connect(() => shown.destroy())
            shown.open()
        }
    }
    Component { id: confirmView; RecordingConfirmDialog {} }
    Component { id: jobView; RecordingJobEditDialog {} }
    Component { id: ruleView; RecordingRuleEditDialog {} }
    Component { id: settingsView; RecordingSettingsDialog {} }
    Component { id: scheduleView; RecordingScheduleDialog {} }
}
