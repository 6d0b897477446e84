pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Update
import Ombrix.Settings

// The about page ("/settings/about"): the community link, the
// attributions, the application's update status and the version line.
Column {
    id: root
    required property SettingsScreenModel frame
    property AppContent app
    // A model made by a test or a screenshot, else the page's own.
    property UpdateSectionModel injected: null
    property VersionEasterEgg versionModel: null
    focus: true

    SettingsSection {
        objectName: "communitySection"
        width: root.width
        compactTop: true
        title: AppLocalizations.community
        grouped: true
        SettingsTarget {
            targetId: "discord"
            SettingsNavRow {
                objectName: "discord"
                focus: true
                // On TV the page starts here, before the sections below
                // have laid out their rows.
                autofocus: true
                title: AppLocalizations.joinDiscord
                leading: OmbrixVectorIcon {
                    source: "qrc:/ombrix/images/discord.svg"
                    size: 24
                    color: Theme.text
                }
                trailing: OmbrixIcon {
                    glyph: Glyphs.link
                    size: 16
                    color: Theme.mutedText
                }
                onTapped: root.frame.openCommunity()
            }
        }
    }

    SettingsSection {
        objectName: "attributionsSection"
        width: root.width
        title: AppLocalizations.attributionsTitle
        grouped: true
        SettingsTarget {
            targetId: "attributions"
            SettingsNavRow {
                objectName: "attributions"
                title: AppLocalizations.attributionsTitle
                subtitle: AppLocalizations.attributionsSummary
                trailing: SettingsChevron {}
                onTapped: root.frame.open("/settings/about/attributions")
            }
        }
    }

    SettingsTarget {
        objectName: "updatesTarget"
        targetId: "updates"
        width: root.width
        Column {
            topPadding: 24
            UpdateStatusSection {
                width: parent.width
                model: root.injected !== null ? root.injected : own
            }
        }
    }
    UpdateSectionModel {
        id: own
        content: root.injected === null ? root.app : null
    }

    // The version line.
    SettingsTarget {
        objectName: "versionTarget"
        targetId: "version"
        width: root.width
        VersionEasterEggLine {
            width: root.width
            app: root.app
            injected: root.versionModel
        }
    }

    LegalLinksRow {
        objectName: "legalLinks"
        width: root.width
        topPadding: 16
    }
}
