pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Settings

// The advanced playback page ("/settings/playback/advanced"): the built-in
// engines of each content type and their backup (only where the platform
// has them: never on the desktop), then the help text and the buffer of
// films and series ("vod-buffer").
Column {
    id: root
    focus: true

    SettingsSection {
        objectName: "builtInPlayerSection"
        visible: engineRow.model.builtInEnginesShown
        width: root.width
        compactTop: true
        title: AppLocalizations.builtInPlayer
        grouped: true
        PlaybackChoiceSettingsRow {
            id: engineRow
            setting: PlaybackChoiceRow.EngineLive
        }
        PlaybackChoiceSettingsRow { setting: PlaybackChoiceRow.EngineMovie }
        PlaybackChoiceSettingsRow { setting: PlaybackChoiceRow.EngineSeries }
        PlaybackChoiceSettingsRow { setting: PlaybackChoiceRow.EngineReplay }
        PlaybackChoiceSettingsRow { setting: PlaybackChoiceRow.EngineBackup }
    }

    SettingsSection {
        objectName: "advancedPlaybackSection"
        width: root.width
        compactTop: !engineRow.model.builtInEnginesShown
        title: AppLocalizations.settingsAdvancedPlayback
        grouped: true
        Text {
            objectName: "advancedPlaybackHelp"
            padding: 16
            text: AppLocalizations.settingsPlaybackAdvancedHelp
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.bodyMedium.font
            color: Theme.mutedText
        }
        SettingsTarget {
            targetId: "vod-buffer"
            BufferLevelSettingsRow {
                focus: true
                live: false
            }
        }
    }
}
