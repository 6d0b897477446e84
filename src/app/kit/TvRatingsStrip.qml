import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// The TV form of the ratings: each shown rating's label and display score in
// one row (`ratings` as the view model gives them for the strip). Nothing for
// an empty list.
Row {
    id: root
    // A list of rating maps from the view model.
    property var ratings: []
    property font textFont: Theme.bodyMedium.font
    property color textColor: Theme.mutedText
    spacing: 12
    visible: root.ratings.length > 0
    Accessible.name: root.ratings.map(r => r.label + " " + r.displayScore).join(", ")

    Repeater {
        model: root.ratings
        delegate: Row {
            id: entry
            // One rating map of the list.
            required property var modelData
            spacing: 6
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 20
                height: 20
                radius: 0.24 * 20
                color: Theme.surfaceContainerHigh
                Text {
                    anchors.centerIn: parent
                    text: entry.modelData.label.substring(0, 1)
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    font.bold: true
                    color: Theme.onSurface
                }
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: entry.modelData.displayScore
                textFormat: Text.PlainText
                font: root.textFont
                color: root.textColor
            }
        }
    }
}
