import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Tracking

// The more-actions entry "Stop following this series" / "Resume following"
// of a series' title page; nothing for other items or before the series'
// preference is known. While a change is sent the entry shows a small ring
// and takes no tap.
MoreActionTile {
    id: root
    // The page's item: its type ("series") and TMDB id.
    property string itemType
    property int tmdbId: 0
    property SeriesTrackingActionModel model: SeriesTrackingActionModel {
        content: StartupGate.content as AppContent
        itemType: root.itemType
        tmdbId: root.tmdbId
    }
    visible: root.model.shown
    height: visible ? implicitHeight : 0
    label: root.model.label
    glyph: root.model.glyph
    interactive: !root.model.busy
    trailing: OmbrixCircularProgress {
        objectName: "seriesTrackingBusy"
        visible: root.model.busy
        width: 20
        height: 20
        strokeWidth: 2
    }
    onActivated: root.model.toggle()
}
