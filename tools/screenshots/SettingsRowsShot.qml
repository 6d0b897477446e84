pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Settings

// The playback and data rows of the settings on a page of their own (the
// screenshots and the scene test host them here until their pages do).
Rectangle {
    id: root
    property MultiScreenToggle multiScreen: null
    property AutoSourceSwitchToggle autoSwitch: null
    property ProfileDataSection dataSection: null
    color: Theme.surface

    Flickable {
        id: scroller
        objectName: "settingsRowsScroller"
        anchors.fill: parent
        contentHeight: column.implicitHeight + 32
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            width: Math.min(scroller.width, 720)
            anchors.horizontalCenter: parent.horizontalCenter
            focus: true

            SettingsSection {
                objectName: "playbackRowsSection"
                width: column.width
                compactTop: true
                grouped: true
                MultiScreenSettingsRow {
                    objectName: "multiScreenSettingsRow"
                    injected: root.multiScreen
                    focus: true
                }
                AutoSourceSwitchSettingsRow {
                    objectName: "autoSwitchSettingsRow"
                    injected: root.autoSwitch
                }
                PlaybackChoiceSettingsRow { setting: PlaybackChoiceRow.DefaultQuality }
                PlaybackChoiceSettingsRow { setting: PlaybackChoiceRow.NextEpisodeTrigger }
                PlaybackChoiceSettingsRow { setting: PlaybackChoiceRow.AudioLanguage }
                PlaybackChoiceSettingsRow { setting: PlaybackChoiceRow.SubtitleLanguage }
                PlaybackSwitchSettingsRow { setting: PlaybackSwitchRow.ExternalUseDetection }
                PlaybackSwitchSettingsRow { setting: PlaybackSwitchRow.MiniPlayer }
            }
            SettingsSection {
                objectName: "builtInPlayerSection"
                width: column.width
                visible: engines.model.builtInEnginesShown
                title: AppLocalizations.builtInPlayer
                grouped: true
                PlaybackChoiceSettingsRow { id: engines; setting: PlaybackChoiceRow.EngineLive }
                PlaybackChoiceSettingsRow { setting: PlaybackChoiceRow.EngineMovie }
                PlaybackChoiceSettingsRow { setting: PlaybackChoiceRow.EngineSeries }
                PlaybackChoiceSettingsRow { setting: PlaybackChoiceRow.EngineReplay }
                PlaybackChoiceSettingsRow { setting: PlaybackChoiceRow.EngineBackup }
            }
            SettingsSection {
                objectName: "dataRowsSection"
                width: column.width
                title: AppLocalizations.backup
                grouped: true
                ProfileDataSettingsSection {
                    injected: root.dataSection
                }
            }
        }
    }
}
