pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Recordings

// The recording settings: mobile data, the default margins and, while the
// recorder's setup is incomplete, "Finish setup". Cancel saves nothing.
RecordingDialogFrame {
    id: root
    objectName: "recordingSettingsDialog"
    required property RecordingSettingsModel model
    dialog: root.model
    bodyWidth: 360

    Column {
        width: parent ? parent.width : 0
        spacing: 12
        OmbrixSwitchListTile {
            id: mobile
            objectName: "settingsMobileData"
            width: parent.width
            title: RecordingTexts.mobileData
            checked: root.model.allowMobile
            onChangeRequested: (value) => root.model.allowMobile = value
            Component.onCompleted: if (root.model.tv) Qt.callLater(() => mobile.forceActiveFocus(Qt.TabFocusReason))
        }
        Text {
            text: RecordingTexts.defaultOffsets
            textFormat: Text.PlainText
            font: Theme.titleSmall.font
            color: Theme.text
        }
        RecordingOffsetControl {
            objectName: "settingsStart"
            width: parent.width
            label: RecordingTexts.start
            value: root.model.before
            kit: true
            canDecrease: root.model.canStep(root.model.before, -1)
            canIncrease: root.model.canStep(root.model.before, 1)
            onChangeRequested: (value) => root.model.before = value
        }
        RecordingOffsetControl {
            objectName: "settingsEnd"
            width: parent.width
            label: RecordingTexts.end
            value: root.model.after
            kit: true
            canDecrease: root.model.canStep(root.model.after, -1)
            canIncrease: root.model.canStep(root.model.after, 1)
            onChangeRequested: (value) => root.model.after = value
        }
        OmbrixOutlinedButton {
            objectName: "settingsFinishSetup"
            visible: !root.model.setupComplete
            glyph: Glyphs.userRoundCog
            text: RecordingTexts.finishSetup
            onClicked: root.model.finishSetup()
        }
    }
    actions: [
        OmbrixTextButton {
            objectName: "settingsCancel"
            text: RecordingTexts.cancel
            onClicked: root.model.dismiss()
        },
        OmbrixFilledButton {
            objectName: "settingsSave"
            text: RecordingTexts.save
            onClicked: root.model.save()
        }
    ]
}
