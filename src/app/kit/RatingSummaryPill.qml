import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// The ratings pill of a title: a star and the first rating's score with one
// decimal, a chevron when there are more. `ratings` are maps with
// "provider", "label", "kind", "score", "scale" and "displayScore",
// already ordered. Nothing for an empty list.
Rectangle {
    id: root
    // A list of rating maps from the view model.
    property var ratings: []
    property string label
    property font textFont: Theme.bodyMedium.font
    property color textColor: Theme.mutedText
    // The first rating map, or null without ratings.
    readonly property var first: root.ratings.length > 0 ? root.ratings[0] : null

    visible: root.ratings.length > 0
    implicitWidth: visible ? row.implicitWidth + 20 : 0
    implicitHeight: visible ? row.implicitHeight + 8 : 0
    radius: height / 2
    color: Qt.rgba(1, 1, 1, 0.08)
    border.color: Qt.rgba(1, 1, 1, 0.14)
    Accessible.role: Accessible.Button
    Accessible.name: root.first ? root.first.label + " " + root.first.displayScore : ""
    Accessible.description: root.label

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        OmbrixIcon {
            anchors.verticalCenter: parent.verticalCenter
            glyph: Glyphs.star
            size: 15
            color: "#FBBF24"
        }
        Text {
            objectName: "ratingPillScore"
            anchors.verticalCenter: parent.verticalCenter
            text: root.first ? Number(root.first.score).toFixed(1) : ""
            textFormat: Text.PlainText
            font: root.textFont
            color: root.textColor
        }
        OmbrixIcon {
            visible: root.ratings.length > 1
            anchors.verticalCenter: parent.verticalCenter
            glyph: Glyphs.chevronDown
            size: 14
            color: root.textColor
        }
    }
}
