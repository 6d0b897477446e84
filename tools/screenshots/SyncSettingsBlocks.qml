pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Sync
import Ombrix.Sync

// The settings block of a syncing source tile in four phases, each on a
// tile-like card.
Rectangle {
    id: root
    color: Theme.background

    Flow {
        x: 24
        y: 24
        width: root.width - 48
        spacing: 16
        Repeater {
            model: [
                { "phase": "connecting", "current": -1, "total": -1 },
                { "phase": "parsing", "current": 30, "total": 120 },
                { "phase": "storing", "current": 8200, "total": 10400 },
                { "phase": "categories", "current": 0, "total": 0 }
            ]
            delegate: Rectangle {
                id: tile
                required property var modelData
                width: Math.min(360, root.width - 48)
                height: block.implicitHeight
                radius: 16
                color: Theme.card
                border.color: Theme.hairline
                SyncProgressView {
                    id: block
                    width: parent.width
                    phase: tile.modelData.phase
                    current: tile.modelData.current
                    total: tile.modelData.total
                }
            }
        }
    }
}
