pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Settings
import Ombrix.Tracking

// The notifications page ("/settings/notifications"): the automatic
// new-episode checks, then the viewing statistics and the lists of "My
// activity".
Column {
    id: root
    property AppContent app
    // A model made by a test or a screenshot, else the page's own.
    property NotificationSettingsModel injected: null
    readonly property NotificationSettingsModel model: root.injected !== null ? root.injected : own
    focus: true

    NotificationSettingsModel {
        id: own
        content: root.injected === null ? root.app : null
    }

    SettingsSection {
        objectName: "newEpisodesSection"
        width: root.width
        compactTop: true
        title: AppLocalizations.settingsNewEpisodes
        grouped: true
        SettingsTarget {
            targetId: "episode-checks"
            SeriesEpisodeChecksToggle {
                objectName: "episodeChecksRow"
                focus: true
                autofocus: true
                model: root.model.episodeChecks
            }
        }
    }

    SettingsSection {
        objectName: "activitySection"
        width: root.width
        title: AppLocalizations.settingsActivity
        grouped: true
        SettingsTarget {
            targetId: "stats"
            SettingsNavRow {
                objectName: "viewingStatsRow"
                title: AppLocalizations.viewingStats
                subtitle: AppLocalizations.watchTimeGenresHistory
                trailing: SettingsChevron {}
                onTapped: root.model.open("/stats")
            }
        }
        SettingsTarget {
            targetId: "lists"
            SettingsNavRow {
                objectName: "customListsRow"
                title: AppLocalizations.customLists
                subtitle: AppLocalizations.customPlaylistsCollections
                trailing: SettingsChevron {}
                onTapped: root.model.open("/lists")
            }
        }
    }
}
