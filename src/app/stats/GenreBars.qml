pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Stats

// The favourite genres' counts: a name, a bar filled to the count's share
// of the largest one, and the count.
Column {
    id: root
    required property StatsScreenModel model
    property real inset: 16
    spacing: 10
    Repeater {
        objectName: "genreBars"
        model: root.model.genreBars
        delegate: Item {
            id: line
            required property var modelData  // one row map of the view model
            x: root.inset
            width: root.width - 2 * root.inset
            height: 20
            Text {
                id: name
                width: 110
                anchors.verticalCenter: parent.verticalCenter
                text: line.modelData.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: 13
                color: Theme.text
            }
            OmbrixLinearProgress {
                anchors.left: name.right
                anchors.leftMargin: 8
                anchors.right: count.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                determinate: true
                value: line.modelData.fraction
                minimumHeight: 8
                color: line.modelData.color
                backgroundColor: Theme.raisedHigh
                animate: true
            }
            Text {
                id: count
                width: 40
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                horizontalAlignment: Text.AlignRight
                text: line.modelData.count
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: Theme.mutedText
            }
        }
    }
}
