pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Recordings

// One followed programme: its title, status, margins, and Pause or Resume,
// Edit and Delete.
FocusScope {
    id: card
    required property string ruleId
    required property string title
    required property string statusLine
    required property string marginsLine
    required property bool paused
    required property RecordingsScreenModel screen

    objectName: "recordingRule_" + card.ruleId
    implicitHeight: frame.implicitHeight
    activeFocusOnTab: false

    Rectangle {
        id: frame
        width: card.width
        implicitHeight: column.implicitHeight + 24
        radius: Theme.radiusMedium
        color: Theme.card
        border.width: 1
        border.color: Theme.hairline
        Column {
            id: column
            x: 12
            y: 12
            width: frame.width - 24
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
                text: card.statusLine
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.bodyMedium.font
                color: Theme.mutedText
            }
            Text {
                width: parent.width
                text: card.marginsLine
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.bodySmall.font
                color: Theme.mutedText
            }
            Flow {
                width: parent.width
                spacing: 8
                topPadding: 4
                OmbrixOutlinedButton {
                    objectName: "ruleTogglePaused"
                    glyph: card.paused ? Glyphs.play : Glyphs.circle
                    text: card.paused ? RecordingTexts.resume : RecordingTexts.pause
                    activeFocusOnTab: true
                    onClicked: card.screen.toggleRulePaused(card.ruleId)
                }
                OmbrixOutlinedButton {
                    objectName: "ruleEdit"
                    text: RecordingTexts.edit
                    activeFocusOnTab: true
                    onClicked: card.screen.editRule(card.ruleId)
                }
                OmbrixTextButton {
                    objectName: "ruleDelete"
                    glyph: Glyphs.trash2
                    text: RecordingTexts.deleteAction
                    activeFocusOnTab: true
                    onClicked: card.screen.deleteRule(card.ruleId)
                }
            }
        }
    }
}
