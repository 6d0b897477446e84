import QtQuick
import Ombrix.Runtime

// A rounded surface that blurs what lies behind it: `backdrop` (an item that
// does not contain this one, e.g. the page under a sheet), sampled at a
// fraction of its resolution and smoothed back up, under `color` (give it
// some transparency). Without a backdrop only the colour shows. The blur
// keeps clear of the rounded corners. Children go inside `padding`.
Item {
    id: root
    property Item backdrop: null
    property color color: Theme.card
    property color borderColor: "transparent"
    property real borderWidth: 0
    property real radius: 16
    // The blur's strength (sigma in logical pixels).
    property real blur: 30
    property real padding: 0
    default property alias content: inner.data
    // Where this item's top-left corner lies in the backdrop. Bindings do not
    // follow an ancestor's movement: an owner that moves (a sheet sliding
    // in) binds this to its own position.
    property point origin: root.backdrop ? root.mapToItem(root.backdrop, 0, 0) : Qt.point(0, 0)
    readonly property real scaleDown: Math.max(1, root.blur / 2)

    component Blurred: ShaderEffectSource {
        sourceItem: root.backdrop
        visible: root.backdrop !== null
        live: true
        smooth: true
        textureSize: Qt.size(Math.max(1, Math.round(width / root.scaleDown)),
                             Math.max(1, Math.round(height / root.scaleDown)))
        sourceRect: Qt.rect(root.origin.x + x, root.origin.y + y, width, height)
    }

    // The blur as a cross that leaves the rounded corners out.
    Blurred {
        x: 0
        y: root.radius
        width: root.width
        height: Math.max(0, root.height - 2 * root.radius)
    }
    Blurred {
        x: root.radius
        y: 0
        width: Math.max(0, root.width - 2 * root.radius)
        height: root.height
    }
    Rectangle {
        anchors.fill: parent
        radius: root.radius
        color: root.color
        border.color: root.borderColor
        border.width: root.borderWidth
    }
    Item {
        id: inner
        anchors.fill: parent
        anchors.margins: root.padding
    }
}
