import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Tracking

// The switch "Automatic episode checks"; inert until the stored value is
// read and while a change is saved. `turnedOn` follows a saved switch-on.
SettingsToggleRow {
    id: root
    signal turnedOn()
    property SeriesEpisodeChecksToggleModel model: SeriesEpisodeChecksToggleModel {
        onTurnedOn: root.turnedOn()
    }
    title: AppLocalizations.seriesEpisodeChecks
    subtitle: AppLocalizations.seriesEpisodeChecksSubtitle
    value: root.model.enabled
    enabled: !root.model.busy
    onToggled: (value) => root.model.setEnabled(value)
}
