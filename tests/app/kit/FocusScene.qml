import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Kit

// A page of the shapes the focus toolkit serves: a grid of cards and a list
// of rows on the first tab of a motion tab stack (the second tab, hidden,
// holds cards of its own and a running animation), a horizontal row, and a
// scope that wraps.
Item {
    id: scene
    property var selected: []
    property var longPressed: []
    property alias tabs: tabs
    property alias hiddenSpin: hiddenSpin
    property alias row: row
    width: 1000
    height: 700

    DirectionalFocusTraversal {}

    MotionTabStack {
        id: tabs
        objectName: "tabs"
        width: 460
        height: 400

        Item {
            objectName: "tab0"
            Grid {
                id: grid
                columns: 4
                spacing: 12
                Repeater {
                    model: 10
                    TvFocusable {
                        required property int index
                        objectName: "card" + index
                        width: 100
                        height: 60
                        onSelect: scene.selected = scene.selected.concat([objectName])
                        onLongPress: scene.longPressed = scene.longPressed.concat([objectName])
                        Rectangle { anchors.fill: parent; color: parent.focused ? "orange" : "grey" }
                    }
                }
            }
            Column {
                y: grid.height + 24
                spacing: 8
                Repeater {
                    model: 3
                    TvFocusable {
                        required property int index
                        objectName: "row" + index
                        width: 436
                        height: 40
                        onSelect: scene.selected = scene.selected.concat([objectName])
                    }
                }
            }
        }
        Item {
            objectName: "tab1"
            // Laid out over the same area as the first tab's cards.
            Repeater {
                model: 3
                TvFocusable {
                    required property int index
                    objectName: "hidden" + index
                    x: index * 112
                    width: 100
                    height: 60
                    onSelect: scene.selected = scene.selected.concat([objectName])
                }
            }
            Rectangle {
                y: 80
                width: 20
                height: 20
                NumberAnimation on rotation {
                    id: hiddenSpin
                    from: 0
                    to: 360
                    duration: 1000
                    loops: Animation.Infinite
                }
            }
        }
    }

    HorizontalScrollView {
        id: row
        objectName: "row"
        x: 0
        y: 420
        width: 300
        height: 60
        model: 20
        spacing: 10
        delegate: TvFocusable {
            required property int index
            objectName: "rowCard" + index
            width: 100
            height: 60
            onSelect: scene.selected = scene.selected.concat([objectName])
        }
    }

    FocusScope {
        objectName: "wrapScope"
        x: 600
        y: 0
        width: 200
        height: 200
        FocusTraversal.edge: FocusTraversal.Wrap
        Column {
            spacing: 8
            Repeater {
                model: 3
                TvFocusable {
                    required property int index
                    objectName: "wrap" + index
                    width: 200
                    height: 40
                    onSelect: scene.selected = scene.selected.concat([objectName])
                }
            }
        }
    }
}
