pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Stats

// Watch time per genre: a ring of slices with gaps (the sweep grows in when
// the slices change), the total in its centre, and a legend beside it.
Item {
    id: root
    required property StatsScreenModel model
    property real inset: 16
    readonly property real ringSize: 160
    property real progress: 1
    implicitHeight: Math.max(root.ringSize, legend.implicitHeight)

    onVisibleChanged: if (visible) grow.restart()
    Connections {
        target: root.model
        function onChanged() { grow.restart() }
    }
    NumberAnimation {
        id: grow
        target: root
        property: "progress"
        from: 0
        to: 1
        duration: 600
        easing.type: Easing.OutCubic
    }

    Item {
        id: ring
        objectName: "genreDonut"
        x: root.inset
        width: root.ringSize
        height: root.ringSize
        Repeater {
            objectName: "genreDonutSlices"
            model: root.model.donutSlices
            delegate: Shape {
                id: slice
                required property var modelData  // one row map of the view model
                anchors.fill: parent
                ShapePath {
                    strokeColor: slice.modelData.color
                    strokeWidth: 22
                    fillColor: "transparent"
                    capStyle: ShapePath.FlatCap
                    PathAngleArc {
                        centerX: ring.width / 2
                        centerY: ring.height / 2
                        radiusX: ring.width / 2 - 11
                        radiusY: ring.height / 2 - 11
                        startAngle: slice.modelData.start
                        sweepAngle: slice.modelData.sweep * root.progress
                    }
                }
            }
        }
        Column {
            anchors.centerIn: parent
            Text {
                objectName: "genreDonutTotal"
                anchors.horizontalCenter: parent.horizontalCenter
                text: root.model.donutTotal
                textFormat: Text.PlainText
                font.bold: true
                font.pixelSize: 16
                color: Theme.text
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: AppLocalizations.total
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: Theme.mutedText
            }
        }
    }
    Column {
        id: legend
        x: ring.x + ring.width + 16
        width: root.width - x - root.inset
        anchors.verticalCenter: ring.verticalCenter
        spacing: 6
        Repeater {
            objectName: "genreLegend"
            model: root.model.donutSlices
            delegate: Item {
                id: line
                required property var modelData  // one row map of the view model
                width: legend.width
                height: 22
                Rectangle {
                    id: dot
                    width: 10
                    height: 10
                    radius: 5
                    anchors.verticalCenter: parent.verticalCenter
                    color: line.modelData.color
                }
                Text {
                    anchors.left: dot.right
                    anchors.leftMargin: 8
                    anchors.right: time.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: line.modelData.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: 13
                    color: Theme.text
                }
                Text {
                    id: time
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: line.modelData.time
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    color: Theme.mutedText
                }
            }
        }
    }
}
