import QtQuick
import Ombrix.Runtime

// One tab of a MotionTabStack: holds the tab, pauses it while hidden, and
// plays its entrance.
TickerMode {
    id: layer
    property Item tab
    property int tabIndex: 0
    property int activeIndex: 0
    property bool reducedMotion: false
    readonly property bool current: layer.tabIndex === layer.activeIndex
    // Horizontal offset as a fraction of the width.
    property real offset: 0

    active: layer.current
    visible: layer.current
    enabled: layer.current
    Accessible.ignored: !layer.current
    transform: Translate { x: layer.offset * layer.width }

    function attachTab() {
        if (!layer.tab || layer.tab.parent === layer) return
        layer.tab.parent = layer
        layer.tab.anchors.fill = layer
    }
    onTabChanged: layer.attachTab()
    Component.onCompleted: layer.attachTab()

    // Lays the layer out for the active index `to`; the tab becoming active
    // comes from where it rested for the index `from`.
    function settle(from: int, to: int) {
        entrance.stop()
        const rest = FocusToolkit.motionTabOffset(layer.tabIndex, to)
        const duration = FocusToolkit.motionTabDuration(layer.tabIndex, to, layer.reducedMotion)
        const becomesCurrent = layer.tabIndex === to
        if (!becomesCurrent || from < 0 || from === layer.tabIndex || duration === 0) {
            layer.offset = rest
            layer.opacity = becomesCurrent ? 1 : 0
            return
        }
        layer.offset = FocusToolkit.motionTabOffset(layer.tabIndex, from)
        layer.opacity = 0
        entrance.duration = duration
        entrance.restart()
    }

    ParallelAnimation {
        id: entrance
        property int duration: 220
        NumberAnimation { target: layer; property: "offset"; to: 0; duration: entrance.duration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.bezierCurve }
        NumberAnimation { target: layer; property: "opacity"; to: 1; duration: entrance.duration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.bezierCurve }
    }
}
