pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Recordings

// One recording: its state icon, title, range, status and size, the reason
// and the interruptions (collapsed), and the actions its status allows.
FocusScope {
    id: card
    required property string jobId
    required property string title
    required property string timeRange
    required property string statusLabel
    required property bool running
    required property string sizeLine
    required property string reasonLine
    required property string interruptionsTitle
    required property list<string> interruptionReasons
    required property list<string> interruptionRanges
    required property int icon
    required property bool canPlay
    required property bool canStop
    required property bool canFinishSetup
    required property bool canReplace
    required property bool canEdit
    required property bool canCancel
    required property bool canDelete
    required property RecordingsScreenModel screen
    property bool expanded: false

    objectName: "recordingJob_" + card.jobId
    implicitHeight: frame.implicitHeight
    activeFocusOnTab: false

    Rectangle {
        id: frame
        width: card.width
        implicitHeight: content.implicitHeight + 24
        radius: Theme.radiusMedium
        color: Theme.card
        border.width: card.activeFocus && FocusToolkit.tv ? RecordingFocusTheme.focusWidth : 1
        border.color: card.activeFocus && FocusToolkit.tv ? Theme.tvFocusBorderColor : Theme.hairline

        Row {
            id: content
            x: 12
            y: 12
            width: frame.width - 24
            spacing: 12
            OmbrixIcon {
                glyph: card.icon === RecordingsView.Icon.running ? Glyphs.circleDot
                     : card.icon === RecordingsView.Icon.playable ? Glyphs.play : Glyphs.tvMinimal
                size: 24
                color: card.icon === RecordingsView.Icon.running ? Theme.primary : Theme.onSurfaceVariant
            }
            Column {
                width: content.width - 36
                spacing: 4
                Text {
                    width: parent.width
                    text: card.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: Theme.titleMedium.font
                    color: Theme.text
                }
                Text {
                    width: parent.width
                    text: card.timeRange
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: Theme.bodySmall.font
                    color: Theme.mutedText
                }
                Row {
                    spacing: 6
                    Text {
                        objectName: "recordingStatus"
                        text: card.statusLabel
                        textFormat: Text.PlainText
                        font.family: Theme.bodyMedium.font.family
                        font.pixelSize: Theme.bodyMedium.font.pixelSize
                        font.weight: Font.DemiBold
                        color: card.running ? Theme.primary : Theme.text
                    }
                    Text {
                        objectName: "recordingSize"
                        visible: card.sizeLine.length > 0
                        text: card.sizeLine
                        textFormat: Text.PlainText
                        font: Theme.bodyMedium.font
                        color: Theme.mutedText
                    }
                }
                Text {
                    visible: card.reasonLine.length > 0
                    width: parent.width
                    text: card.reasonLine
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Theme.bodySmall.font
                    color: Theme.mutedText
                }
                OmbrixTextButton {
                    objectName: "recordingInterruptions"
                    visible: card.interruptionsTitle.length > 0
                    glyph: card.expanded ? Glyphs.chevronUp : Glyphs.chevronDown
                    text: card.interruptionsTitle
                    activeFocusOnTab: true
                    onClicked: card.expanded = !card.expanded
                }
                Repeater {
                    model: card.expanded ? card.interruptionReasons.length : 0
                    delegate: Column {
                        id: gap
                        required property int index
                        width: parent.width
                        Text {
                            text: card.interruptionReasons[gap.index]
                            textFormat: Text.PlainText
                            font: Theme.bodySmall.font
                            color: Theme.text
                        }
                        Text {
                            text: card.interruptionRanges[gap.index]
                            textFormat: Text.PlainText
                            font: Theme.labelSmall.font
                            color: Theme.mutedText
                        }
                    }
                }
                Flow {
                    width: parent.width
                    spacing: 8
                    topPadding: 4
                    KitButton {
                        objectName: "recordingPlay"
                        visible: card.canPlay
                        look: KitStyle.kitSecondary
                        glyph: Glyphs.play
                        text: RecordingTexts.play
                        activeFocusOnTab: true
                        onClicked: card.screen.play(card.jobId)
                    }
                    OmbrixOutlinedButton {
                        objectName: "recordingStop"
                        visible: card.canStop
                        glyph: Glyphs.x
                        text: RecordingTexts.stop
                        activeFocusOnTab: true
                        onClicked: card.screen.stop(card.jobId)
                    }
                    KitButton {
                        objectName: "recordingFinishSetup"
                        visible: card.canFinishSetup
                        look: KitStyle.kitSecondary
                        text: RecordingTexts.finishSetup
                        activeFocusOnTab: true
                        onClicked: card.screen.finishSetup()
                    }
                    KitButton {
                        objectName: "recordingReplace"
                        visible: card.canReplace
                        look: KitStyle.kitSecondary
                        text: RecordingTexts.replace
                        activeFocusOnTab: true
                        onClicked: card.screen.replace(card.jobId)
                    }
                    OmbrixOutlinedButton {
                        objectName: "recordingEdit"
                        visible: card.canEdit
                        glyph: Glyphs.pencil
                        text: RecordingTexts.edit
                        activeFocusOnTab: true
                        onClicked: card.screen.edit(card.jobId)
                    }
                    OmbrixOutlinedButton {
                        objectName: "recordingCancel"
                        visible: card.canCancel
                        text: RecordingTexts.cancel
                        activeFocusOnTab: true
                        onClicked: card.screen.cancel(card.jobId)
                    }
                    OmbrixTextButton {
                        objectName: "recordingDelete"
                        visible: card.canDelete
                        glyph: Glyphs.trash2
                        text: RecordingTexts.deleteAction
                        activeFocusOnTab: true
                        onClicked: card.screen.remove(card.jobId)
                    }
                }
            }
        }
    }
}
