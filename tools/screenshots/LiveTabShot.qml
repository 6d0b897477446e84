import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Live

// The live tab over a plain page, on the model the shooter gives.
Rectangle {
    id: root
    property LiveTabModel tab
    property CatchupChannelsModel replay: null
    color: Theme.scaffoldBackground
    LiveTabView {
        anchors.fill: parent
        model: root.tab
        replayModel: root.replay
        reducedMotion: true
    }
}
