import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Tracking

// The more-actions entry "Stop following this series" / "Resume following"
// of a series' title page; nothing for other items or before the series'
// preference is known. While a change is sent the entry shows a small ring
// and takes no tap.
MoreActionTile {
    id: root
    // The entry's model, made for the page's item by its sheet.
    required property SeriesTrackingActionModel model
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
