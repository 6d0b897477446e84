import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Live

// The feed of one entry of the live tab: its model, made by the tab for
// `entryId` and living as long as this item, and its body once made.
FocusScope {
    id: root
    required property LiveTabModel tab
    required property string entryId
    property bool reducedMotion: false
    // Off on pages that are not selected: the tiles' clock stops.
    property bool pageActive: true
    property real bottomInset: 0
    property LiveTabFeedModel feed: null
    readonly property LiveTabFeedBody body: bodyLoader.item as LiveTabFeedBody
    // The list or grid showing (none before the body).
    readonly property Flickable view: root.body ? root.body.view : null

    Component.onCompleted: root.feed = root.tab.createFeed(root.entryId, root)

    Loader {
        id: bodyLoader
        anchors.fill: parent
        focus: true
        active: root.feed !== null
        sourceComponent: LiveTabFeedBody {
            // The body takes the focus the loader is given.
            focus: true
            feed: root.feed
            reducedMotion: root.reducedMotion
            bottomInset: root.bottomInset
            pageActive: root.pageActive
        }
    }
}
