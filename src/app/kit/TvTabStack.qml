pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime

// The main shell's tab container in TV mode: only the tab at `index`
// shows, at once (no motion); the others keep their state with their
// animations and timers paused, and take no input or focus.
//
//   TvTabStack { index: shell.tab; HomeTab {} MoviesTab {} }
Item {
    id: root
    property int index: 0
    default property list<Item> tabs
    clip: true

    Repeater {
        model: root.tabs.length
        delegate: TickerMode {
            id: layer
            required property int index
            readonly property Item tab: root.tabs[layer.index]
            readonly property bool current: layer.index === root.index
            objectName: "tvTabLayer-" + layer.index
            active: layer.current
            visible: layer.current
            enabled: layer.current
            Accessible.ignored: !layer.current
            width: root.width
            height: root.height
            Component.onCompleted: {
                layer.tab.parent = layer
                layer.tab.anchors.fill = layer
            }
        }
    }
}
