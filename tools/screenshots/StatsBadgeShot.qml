import QtQuick
import Ombrix.Stats

// The statistics screen with a badge's dialog open (`badgeShot` is the
// popup the shooter opens).
StatsScreen {
    id: shot
    property int badgeIndex: 1
    readonly property QtObject badgeShot: QtObject {
        function open() { shot.openBadge(shot.model.badges[shot.badgeIndex]) }
    }
}
