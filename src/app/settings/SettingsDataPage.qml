pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Settings

// The data page ("/settings/data"): the downloads (only while downloads
// are offered), the recordings, the backup of the device's preferences and
// the reset of the local catalogue.
Column {
    id: root
    property AppContent app
    // Models made by a test or a screenshot, else the page's own.
    property DownloadsListTileModel injectedDownloads: null
    property ProfileDataSection injectedBackup: null
    readonly property DownloadsListTileModel downloads: root.injectedDownloads !== null ? root.injectedDownloads : ownDownloads
    focus: true

    DownloadsListTileModel {
        id: ownDownloads
        content: root.injectedDownloads === null ? root.app : null
    }
    RecordingsListTileModel {
        id: recordings
        content: root.app
    }

    SettingsSection {
        objectName: "downloadsSection"
        visible: root.downloads.shown
        width: root.width
        compactTop: true
        title: AppLocalizations.downloads
        grouped: true
        SettingsTarget {
            targetId: "downloads"
            SettingsNavRow {
                objectName: "downloadsRow"
                title: AppLocalizations.downloads
                subtitle: root.downloads.subtitle
                trailing: SettingsChevron {}
                onTapped: root.downloads.open()
            }
        }
    }

    SettingsSection {
        objectName: "recordingsSection"
        width: root.width
        compactTop: !root.downloads.shown
        title: recordings.title
        grouped: true
        SettingsNavRow {
            objectName: "recordingsRow"
            title: recordings.title
            trailing: SettingsChevron {}
            onTapped: recordings.open()
        }
    }

    SettingsSection {
        objectName: "backupSection"
        width: root.width
        title: AppLocalizations.backup
        grouped: true
        SettingsTarget {
            targetId: "backup"
            ProfileDataSettingsSection {
                id: backup
                app: root.app
                injected: root.injectedBackup
                resetShown: false
            }
        }
    }

    SettingsSection {
        objectName: "troubleshootingSection"
        width: root.width
        title: AppLocalizations.settingsSupport
        grouped: true
        SettingsTarget {
            targetId: "reset-local"
            SettingsNavRow {
                objectName: "resetLocalDataRow"
                title: AppLocalizations.settingsResetLocalDataTitle
                subtitle: AppLocalizations.settingsResetLocalDataSubtitle
                trailing: SettingsChevron {}
                onTapped: backup.model.askReset()
            }
        }
    }
}
