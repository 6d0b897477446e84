pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// The TV form of the ratings: each shown rating's mark (20) and display
// score in one row (`ratings` as the view model gives them for the strip:
// TMDB and at most two other services). Nothing for an empty list.
Row {
    id: root
    // A list of rating maps from the view model.
    property var ratings: []
    property font textFont: Theme.bodyMedium.font
    property color textColor: Theme.mutedText
    spacing: 12
    visible: root.ratings.length > 0
    Accessible.role: Accessible.StaticText
    Accessible.name: RatingMarks.stripLabel(root.ratings)

    Repeater {
        model: root.ratings
        delegate: Row {
            id: entry
            // One rating map of the list.
            required property var modelData
            spacing: 6
            RatingProviderMark {
                anchors.verticalCenter: parent.verticalCenter
                provider: entry.modelData.provider
                size: 20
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
