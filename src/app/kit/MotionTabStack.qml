pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.App

// The main shell's tab container: only the tab at `index` shows; the others
// keep their state with their animations and timers paused, and take no
// input, focus or accessibility. The incoming tab slides 3.5 % of its width
// (from the side it was on) and fades in over 220 ms; the outgoing one
// vanishes at once; under reduced motion the switch is instant.
//
//   MotionTabStack { index: shell.tab; HomeTab {} LiveTab {} SettingsTab {} }
Item {
    id: root
    property int index: 0
    property bool reducedMotion: StartupGate?.reducedMotion ?? false
    default property list<Item> tabs
    // The index the layers were last laid out for.
    property int shownIndex: -1

    function apply() {
        const from = root.shownIndex
        root.shownIndex = root.index
        for (let i = 0; i < layers.count; ++i) {
            const l = layers.itemAt(i) as MotionTabLayer
            if (l) l.settle(from, root.index)
        }
    }
    onIndexChanged: root.apply()
    Component.onCompleted: root.shownIndex = root.index

    Repeater {
        id: layers
        model: root.tabs.length
        delegate: MotionTabLayer {
            required property int index
            tab: root.tabs[index]
            tabIndex: index
            activeIndex: root.index
            reducedMotion: root.reducedMotion
            width: root.width
            height: root.height
        }
        onItemAdded: (i, item) => (item as MotionTabLayer).settle(-1, root.index)
    }
}
