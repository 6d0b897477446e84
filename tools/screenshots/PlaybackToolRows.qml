import QtQuick
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Settings
import Ombrix.Settings

// The OpenSubtitles row and both buffer level rows on a settings-like page.
Rectangle {
    id: root
    required property OpenSubtitlesSettingsSection section
    color: Theme.scaffoldBackground

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        spacing: 8
        Text {
            text: AppLocalizations.settings
            textFormat: Text.PlainText
            color: Theme.text
            font: Theme.headlineSmall.font
        }
        OpenSubtitlesSettingsRow {
            Layout.fillWidth: true
            section: root.section
        }
        BufferLevelSettingsRow {
            Layout.fillWidth: true
        }
        BufferLevelSettingsRow {
            Layout.fillWidth: true
            live: true
        }
    }
}
