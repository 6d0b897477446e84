pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Stats

// Watch time per day as bars over full-height tracks (the axis runs to
// 1.1 × the longest day), labels under some bars, and a tooltip with the
// day and its time while a bar is hovered or pressed.
Column {
    id: root
    required property StatsScreenModel model
    property real inset: 16
    spacing: 8
    property int hovered: -1
    readonly property int count: root.model.activityBars.length
    readonly property real slot: chart.width / Math.max(1, root.count)

    Text {
        objectName: "activityEmpty"
        x: root.inset
        visible: root.model.activityEmpty
        text: AppLocalizations.noActivity
        textFormat: Text.PlainText
        color: Theme.mutedText
        font.pixelSize: 14
    }
    Text {
        x: root.inset
        visible: !root.model.activityEmpty
        width: root.width - 2 * root.inset
        text: AppLocalizations.activitySubtitle
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.mutedText
        font.pixelSize: 13
    }
    Item {
        id: chart
        objectName: "activityChart"
        visible: !root.model.activityEmpty
        x: root.inset
        width: root.width - 2 * root.inset
        height: 180
        Repeater {
            objectName: "activityBars"
            model: root.model.activityBars
            delegate: Item {
                id: group
                required property int index
                required property var modelData  // one row map of the view model
                x: group.index * root.slot
                width: root.slot
                height: chart.height - 20
                Rectangle {
                    id: track
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: root.model.barWidth
                    height: parent.height
                    radius: Math.min(4, width / 2)
                    color: Theme.raised
                }
                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.bottom: track.bottom
                    width: track.width
                    height: track.height * group.modelData.fraction
                    radius: Math.min(4, width / 2)
                    color: "#E0A672"
                    Behavior on height { NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }
                    // Square lower corners: only the top is curved.
                    Rectangle {
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: Math.min(parent.height, parent.radius)
                        color: parent.color
                    }
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.top: track.bottom
                    anchors.topMargin: 4
                    text: group.modelData.label
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    color: Theme.mutedText
                }
                MouseArea {
                    anchors.fill: parent
                    hoverEnabled: true
                    onContainsMouseChanged: root.hovered = containsMouse ? group.index : (root.hovered === group.index ? -1 : root.hovered)
                    onPressed: root.hovered = group.index
                }
            }
        }
        Rectangle {
            id: tip
            objectName: "activityTooltip"
            visible: root.hovered >= 0 && root.hovered < root.count
            readonly property var bar: visible ? root.model.activityBars[root.hovered] : null  // the hovered bar's row map
            width: tipColumn.implicitWidth + 16
            height: tipColumn.implicitHeight + 10
            radius: Theme.radiusSmall
            color: Theme.raisedHigh
            border.color: Theme.hairline
            x: Math.max(0, Math.min(chart.width - width, (root.hovered + 0.5) * root.slot - width / 2))
            y: 0
            Column {
                id: tipColumn
                anchors.centerIn: parent
                Text {
                    text: tip.bar ? tip.bar.date : ""
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: Theme.text
                }
                Text {
                    text: tip.bar ? tip.bar.time : ""
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    font.bold: true
                    color: Theme.text
                }
            }
        }
    }
}
