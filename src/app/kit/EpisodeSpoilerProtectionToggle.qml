import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App

// The settings row "Spoiler protection": blurs the images and summaries of
// unwatched episodes for the selected profile.
SettingsToggleRow {
    id: root
    property EpisodeSpoilerProtectionToggleModel model: EpisodeSpoilerProtectionToggleModel {
        content: (StartupGate?.content ?? null) as AppContent
    }
    title: AppLocalizations.episodeSpoilerProtection
    subtitle: AppLocalizations.episodeSpoilerProtectionSubtitle
    value: root.model.enabled
    enabled: !root.model.busy
    onToggled: (value) => root.model.setEnabled(value)
}
