pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Settings

// The playback page ("/settings/playback"): the defaults of films and
// series, the player's controls with the link to the advanced page, and
// simultaneous playback, each row addressable by its target id.
Column {
    id: root
    required property SettingsScreenModel frame
    property AppContent app
    property string targetId
    // Models made by a test or a screenshot, else the rows' own.
    property MultiScreenToggle injectedMultiScreen: null
    property AutoSourceSwitchToggle injectedAutoSwitch: null
    property EpisodeSpoilerProtectionToggleModel injectedSpoilers: null
    focus: true

    SettingsSection {
        objectName: "playbackMoviesSeriesSection"
        width: root.width
        compactTop: true
        title: AppLocalizations.settingsPlaybackMoviesSeries
        grouped: true
        SettingsTarget {
            targetId: "quality"
            PlaybackChoiceSettingsRow {
                focus: true
                setting: PlaybackChoiceRow.DefaultQuality
            }
        }
        SettingsTarget {
            targetId: "default-audio-language"
            PlaybackChoiceSettingsRow { setting: PlaybackChoiceRow.AudioLanguage }
        }
        SettingsTarget {
            targetId: "default-subtitle-language"
            PlaybackChoiceSettingsRow { setting: PlaybackChoiceRow.SubtitleLanguage }
        }
        SettingsTarget {
            targetId: "next-episode"
            PlaybackChoiceSettingsRow { setting: PlaybackChoiceRow.NextEpisodeTrigger }
        }
        SettingsTarget {
            targetId: "episode-spoilers"
            EpisodeSpoilerProtectionToggle {
                id: spoilers
                objectName: "episodeSpoilersRow"
                Component.onCompleted: if (root.injectedSpoilers !== null) spoilers.model = root.injectedSpoilers
            }
        }
    }

    SettingsSection {
        objectName: "playbackControlsSection"
        width: root.width
        title: AppLocalizations.settingsPlaybackControls
        grouped: true
        SettingsTarget {
            targetId: "mini-player"
            PlaybackSwitchSettingsRow { setting: PlaybackSwitchRow.MiniPlayer }
        }
        SettingsTarget {
            targetId: "advanced-playback"
            SettingsNavRow {
                objectName: "advancedPlaybackRow"
                title: AppLocalizations.settingsAdvancedPlayback
                subtitle: AppLocalizations.settingsAdvancedPlaybackSummary
                trailing: SettingsChevron {}
                onTapped: root.frame.open("/settings/playback/advanced")
            }
        }
    }

    SettingsSection {
        objectName: "concurrentPlaybackSection"
        width: root.width
        title: AppLocalizations.settingsConcurrentPlayback
        grouped: true
        SettingsTarget {
            targetId: "multi-screen"
            MultiScreenSettingsRow {
                app: root.app
                injected: root.injectedMultiScreen
            }
        }
        SettingsTarget {
            targetId: "auto-source-switch"
            AutoSourceSwitchSettingsRow {
                app: root.app
                injected: root.injectedAutoSwitch
                shownAsTarget: root.targetId === "auto-source-switch"
            }
        }
        SettingsTarget {
            targetId: "external-use"
            PlaybackSwitchSettingsRow { setting: PlaybackSwitchRow.ExternalUseDetection }
        }
    }
}
