pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Recordings

// A followed programme: its margins, its title variants, the guide titles
// that resemble it (a chip puts one into the field) and a new variant.
RecordingDialogFrame {
    id: root
    objectName: "recordingRuleEditDialog"
    required property RecordingRuleEditModel model
    dialog: root.model

    Column {
        width: parent ? parent.width : 0
        spacing: 12
        RecordingOffsetControl {
            objectName: "ruleEditStart"
            width: parent.width
            label: RecordingTexts.start
            value: root.model.before
            kit: true
            autofocus: root.model.tv
            canDecrease: root.model.canStep(root.model.before, -1)
            canIncrease: root.model.canStep(root.model.before, 1)
            onChangeRequested: (value) => root.model.before = value
        }
        RecordingOffsetControl {
            objectName: "ruleEditEnd"
            width: parent.width
            label: RecordingTexts.end
            value: root.model.after
            kit: true
            canDecrease: root.model.canStep(root.model.after, -1)
            canIncrease: root.model.canStep(root.model.after, 1)
            onChangeRequested: (value) => root.model.after = value
        }
        Text {
            text: RecordingTexts.alias
            textFormat: Text.PlainText
            font: Theme.titleSmall.font
            color: Theme.text
        }
        Text {
            width: parent.width
            text: RecordingTexts.aliasHint
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.bodySmall.font
            color: Theme.mutedText
        }
        Flow {
            visible: root.model.aliases.length > 0
            width: parent.width
            spacing: 8
            Repeater {
                model: root.model.aliases
                delegate: Rectangle {
                    id: aliasChip
                    required property string modelData
                    width: aliasText.implicitWidth + 24
                    height: 32
                    radius: 8
                    color: Theme.surfaceContainerHigh
                    Text {
                        id: aliasText
                        anchors.centerIn: parent
                        text: aliasChip.modelData
                        textFormat: Text.PlainText
                        font: Theme.labelLarge.font
                        color: Theme.text
                    }
                }
            }
        }
        Text {
            visible: root.model.candidates.length > 0
            text: RecordingTexts.status("review")
            textFormat: Text.PlainText
            font: Theme.labelLarge.font
            color: Theme.mutedText
        }
        Flow {
            visible: root.model.candidates.length > 0
            width: parent.width
            spacing: 8
            Repeater {
                model: root.model.candidates
                delegate: KitButton {
                    id: candidateChip
                    required property string modelData
                    required property int index
                    objectName: "ruleCandidate" + candidateChip.index
                    look: KitStyle.chip
                    text: candidateChip.modelData
                    activeFocusOnTab: true
                    onClicked: root.model.pickCandidate(candidateChip.index)
                    Rectangle {
                        anchors.fill: parent
                        visible: FocusToolkit.tv
                        color: "transparent"
                        radius: 8
                        border.width: RecordingFocusTheme.recordingChipFocusSide(candidateChip.activeFocus)
                        border.color: candidateChip.activeFocus ? Theme.tvFocusBorderColor : Theme.outlineVariant
                    }
                }
            }
        }
        TvTextField {
            id: variantField
            objectName: "ruleVariantField"
            width: parent.width
            label: RecordingTexts.alias
            text: root.model.variant
            onChanged: (text) => root.model.variant = text
        }
    }
    actions: [
        OmbrixTextButton {
            objectName: "ruleEditCancel"
            text: RecordingTexts.cancel
            onClicked: root.model.dismiss()
        },
        OmbrixFilledButton {
            objectName: "ruleEditSave"
            text: RecordingTexts.save
            onClicked: root.model.save()
        }
    ]
}
