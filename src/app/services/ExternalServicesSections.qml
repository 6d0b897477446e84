import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Services

// The outside services, grouped by what they store: watch tracking (per
// profile: Trakt, SIMKL, Seenr), metadata (per account: the personal TMDB
// key) and subtitles (per device: OpenSubtitles). One collapsible card per
// service, each addressable by its settings target.
Column {
    id: root
    objectName: "externalServicesSections"
    property AppContent content: StartupGate.content as AppContent
    // The models a test or a screenshot gives; else each is made over the
    // application's content.
    property ExternalServicesModel injected: null
    property TraktSettingsModel traktModel: null
    property TrackerSettingsModel simklModel: null
    property TrackerSettingsModel seenrModel: null
    readonly property ExternalServicesModel model: root.injected ? root.injected : ownModel
    ExternalServicesModel {
        id: ownModel
        content: root.injected ? null : root.content
    }
    property Component traktSection: Component {
        TraktSettingsSection { content: root.content; injected: root.traktModel }
    }
    property Component simklSection: Component {
        TrackerSettingsSection {
            content: root.content
            service: TrackerSettingsModel.Service.simkl
            injected: root.simklModel
        }
    }
    property Component seenrSection: Component {
        TrackerSettingsSection {
            content: root.content
            service: TrackerSettingsModel.Service.seenr
            injected: root.seenrModel
        }
    }
    // The personal TMDB key's section.
    property Component tmdbSection: Component { PersonalTmdbSettingsSection { content: root.content } }
    // The OpenSubtitles row, given by the settings page that owns it.
    property Component subtitlesSection: null

    spacing: 0

    SettingsSection {
        width: root.width
        compactTop: true
        title: AppLocalizations.trackingServices
        subtitle: AppLocalizations.profileTrackingScope
        Column {
            spacing: 12
            SettingsTarget {
                targetId: root.model.trakt.targetId
                width: parent.width
                ServiceCard { card: root.model.trakt; section: root.traktSection }
            }
            SettingsTarget {
                targetId: root.model.simkl.targetId
                width: parent.width
                ServiceCard { card: root.model.simkl; section: root.simklSection }
            }
            SettingsTarget {
                targetId: root.model.seenr.targetId
                width: parent.width
                ServiceCard { card: root.model.seenr; section: root.seenrSection }
            }
        }
    }

    SettingsSection {
        width: root.width
        title: AppLocalizations.metadataServices
        subtitle: AppLocalizations.accountMetadataScope
        SettingsTarget {
            targetId: root.model.tmdb.targetId
            ServiceCard { card: root.model.tmdb; section: root.tmdbSection }
        }
    }

    SettingsSection {
        width: root.width
        title: AppLocalizations.subtitles
        subtitle: AppLocalizations.deviceSubtitleScope
        SettingsTarget {
            targetId: root.model.subtitles.targetId
            ServiceCard { card: root.model.subtitles; section: root.subtitlesSection }
        }
    }
}
