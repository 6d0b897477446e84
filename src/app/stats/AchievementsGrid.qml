pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Stats

// The badges in a grid of up to 8 columns (tiles 0.82 wide to 1 high) that
// takes the height of its rows; unlocked badges in their tier colour, locked
// ones grey with the lock. A tile opens the badge's dialog. A spinner while
// they load; "No activity yet" when they failed.
Item {
    id: root
    required property StatsScreenModel model
    property real inset: 16
    property real windowWidth: width
    readonly property int columns: root.model.achievementColumns(root.windowWidth)
    readonly property real tileWidth: (root.width - 2 * root.inset - (root.columns - 1) * 10) / root.columns
    readonly property real tileHeight: root.tileWidth / 0.82
    signal opened(var badge)
    implicitHeight: root.model.achievementsKind === StatsView.Kind.content ? grid.height : 48

    OmbrixCircularProgress {
        anchors.centerIn: parent
        width: 28
        height: 28
        visible: root.model.achievementsKind === StatsView.Kind.loading
    }
    Text {
        objectName: "achievementsFailed"
        x: root.inset
        anchors.verticalCenter: parent.verticalCenter
        visible: root.model.achievementsKind === StatsView.Kind.failed
        text: AppLocalizations.noActivity
        textFormat: Text.PlainText
        color: Theme.mutedText
        font.pixelSize: 14
    }
    Grid {
        id: grid
        objectName: "achievementsGrid"
        x: root.inset
        visible: root.model.achievementsKind === StatsView.Kind.content
        columns: root.columns
        spacing: 10
        Repeater {
            model: root.model.badges
            delegate: TvFocusable {
                id: tile
                required property int index
                required property var modelData  // one row map of the view model
                objectName: "badge-" + tile.index
                width: root.tileWidth
                height: root.tileHeight
                onSelect: root.opened(tile.modelData)
                Rectangle {
                    anchors.fill: parent
                    radius: Theme.radiusMedium
                    color: tile.modelData.unlocked ? tile.modelData.fill : Theme.raised
                    border.width: 1
                    border.color: tile.modelData.unlocked ? tile.modelData.outline : Theme.hairline
                    Column {
                        anchors.centerIn: parent
                        width: parent.width - 12
                        spacing: 8
                        OmbrixIcon {
                            objectName: "badgeIcon-" + tile.index
                            anchors.horizontalCenter: parent.horizontalCenter
                            glyph: tile.modelData.glyph
                            size: Math.min(36, tile.width * 0.35)
                            color: tile.modelData.unlocked ? tile.modelData.color : Theme.mutedText
                        }
                        Text {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: tile.modelData.title
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            font.pixelSize: 12
                            color: tile.modelData.unlocked ? Theme.onSurfaceVariant : Theme.mutedText
                        }
                    }
                }
            }
        }
    }
}
