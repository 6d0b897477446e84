import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// The new-episode badge for 1, 2, 12 and 100 episodes, on poster-sized
// tiles as the cards place it.
Rectangle {
    color: Theme.scaffoldBackground
    Row {
        anchors.centerIn: parent
        spacing: 24
        Repeater {
            model: [1, 2, 12, 100]
            delegate: Rectangle {
                id: tile
                required property int modelData
                width: 100
                height: 150
                radius: 8
                color: Theme.raised
                NewEpisodeBadge {
                    anchors.right: parent.right
                    anchors.rightMargin: 6
                    y: 6
                    count: tile.modelData
                }
            }
        }
    }
}
