import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// Live channel tiles as rows and as grid cards over a plain page, with the
// live quality picker open over them when it is shown.
Rectangle {
    id: root
    property LiveChannelTilesModel rows
    property LiveChannelTilesModel cards
    property LiveQualityPicker picker
    property alias menu: pickerMenu
    color: Theme.scaffoldBackground
    Column {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 12
        ListView {
            width: parent.width
            height: Math.min(contentHeight, parent.height * 0.5)
            interactive: false
            model: root.rows
            delegate: LiveChannelTile {
                tiles: root.rows
                width: ListView.view.width
                largeMedia: index === 1
            }
        }
        GridView {
            id: grid
            width: parent.width
            height: parent.height * 0.5 - 12
            interactive: false
            cellWidth: width / Math.max(1, Math.floor(width / 220))
            cellHeight: 190
            model: root.cards
            delegate: LiveChannelTile {
                tiles: root.cards
                width: grid.cellWidth
                height: grid.cellHeight
            }
        }
    }
    LiveQualityPickerMenu {
        id: pickerMenu
        picker: root.picker
    }
}
