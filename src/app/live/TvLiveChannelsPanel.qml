import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Live

// The TV guide's channels in list or grid mode on the panel model: tiles in
// one column or up to four, built lazily; each tile registers its item, the
// model moves the focus between them, and a scroll that ends near the end
// asks for more. A spinner closes the list while more channels exist. The
// first frame builds only the tiles in sight; the rows beyond come after it.
FocusScope {
    id: root
    objectName: "tvLiveChannelsPanel"
    required property TvLiveChannelsPanelModel model
    // Set once the first frame is out; the cache buffer then fills in a
    // pass of its own, never inside that frame's swap (where a software
    // renderer calls its handlers before the frame has been shown).
    property bool drawn: false
    function markDrawn() { root.drawn = true }
    Connections {
        target: root.Window.window
        enabled: !root.drawn
        function onFrameSwapped() { Qt.callLater(root.markDrawn) }
    }
    Binding { target: root.model; property: "width"; value: root.width }

    GridView {
        id: view
        objectName: "tvLiveChannelsView"
        anchors.fill: parent
        anchors.topMargin: 8
        anchors.leftMargin: root.model.startInset
        anchors.rightMargin: 24
        bottomMargin: 48
        clip: true
        focus: true
        keyNavigationEnabled: false
        boundsBehavior: Flickable.StopAtBounds
        cacheBuffer: root.drawn ? 600 : 0
        cellWidth: Math.floor(view.width / Math.max(1, root.model.columns))
        cellHeight: root.model.cellHeight
        model: root.model.tiles
        footer: Item {
            width: view.width
            height: root.model.hasMore ? 72 : 0
            OmbrixCircularProgress {
                visible: root.model.hasMore
                anchors.centerIn: parent
            }
        }
        delegate: LiveChannelTile {
            id: tile
            tiles: root.model.tiles
            objectName: "tvPanelTile-" + tile.index
            width: view.cellWidth
            height: view.cellHeight
            largeMedia: root.model.grid
            Component.onCompleted: root.model.registerNode(tile.index, tile)
            Component.onDestruction: root.model.unregisterNode(tile.index, tile)
        }
        onMovementEnded: root.model.scrollEnded(Math.max(0, view.contentHeight - view.height),
                                                view.contentY - view.originY)
        Connections {
            target: root.model
            function onRevealRequested(index: int, forward: bool) {
                view.positionViewAtIndex(index, GridView.Contain)
            }
        }
    }
}
