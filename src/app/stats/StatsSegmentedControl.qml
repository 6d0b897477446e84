pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// A pill of equal segments, the selected one filled with the primary
// colour (the fill slides to a new choice). Each segment is focusable and
// chosen by a click, Enter or Select; `segmentName` prefixes the segments'
// object names ("<name>-<index>").
Rectangle {
    id: root
    // The segments' texts (a list of strings).
    required property var labels
    property int selected: 0
    property string segmentName: "segment"
    signal chosen(int index)

    function focusSelected() {
        const segment = segments.itemAt(root.selected) as Item
        if (segment) segment.forceActiveFocus(Qt.OtherFocusReason)
    }

    implicitHeight: 40
    radius: height / 2
    color: Theme.raised
    border.color: Theme.hairline
    border.width: 1

    readonly property real segmentWidth: (root.width - 8) / Math.max(1, root.labels.length)

    Rectangle {
        x: 4 + root.selected * root.segmentWidth
        y: 4
        width: root.segmentWidth
        height: root.height - 8
        radius: height / 2
        color: Theme.primary
        Behavior on x { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
    }
    Row {
        x: 4
        y: 4
        Repeater {
            id: segments
            model: root.labels
            delegate: TvFocusable {
                id: segment
                required property int index
                required property string modelData
                objectName: root.segmentName + "-" + segment.index
                width: root.segmentWidth
                height: root.height - 8
                defaultDecoration: false
                onSelect: root.chosen(segment.index)
                Rectangle {
                    anchors.fill: parent
                    radius: height / 2
                    color: "transparent"
                    border.color: Theme.focusColor
                    border.width: segment.focused ? 2 : 0
                }
                Text {
                    anchors.centerIn: parent
                    text: segment.modelData
                    textFormat: Text.PlainText
                    font.bold: true
                    font.pixelSize: 14
                    color: segment.index === root.selected ? Theme.onPrimary : Theme.text
                }
            }
        }
    }
}
