pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// The ratings pill's panel: a header (amber badge, title, close) and the
// "Audience" and "Critics" groups (each left out when empty; the headings
// are fixed English), one row per rating: its mark, label and display
// score in tabular figures.
FocusScope {
    id: root
    objectName: "ratings-overlay-panel"
    // A list of rating maps from the view model.
    property var ratings: []
    property string title
    // The two groups: lists of rating maps.
    readonly property var audience: RatingMarks.audience(root.ratings)
    // (the critics' group)
    readonly property var critics: RatingMarks.critics(root.ratings)
    signal closeRequested()
    implicitHeight: column.implicitHeight + 32
    Keys.onEscapePressed: (event) => { root.closeRequested(); event.accepted = true }

    Rectangle {
        anchors.fill: parent
        radius: 20
        color: Qt.rgba(Theme.surface.r, Theme.surface.g, Theme.surface.b, 0.72)
        border.color: Theme.outlineVariant
        border.width: 1
    }
    Column {
        id: column
        x: 16
        y: 16
        width: root.width - 32
        spacing: 8
        Row {
            width: parent.width
            spacing: 10
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 28
                height: 28
                radius: 14
                color: "#FBBF24"
                OmbrixIcon { anchors.centerIn: parent; glyph: Glyphs.star; size: 16; color: "#111111" }
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 28 - 20 - closeButton.width
                text: root.title
                textFormat: Text.PlainText
                font.family: Theme.titleMedium.font.family
                font.pointSize: Theme.titleMedium.font.pointSize
                font.weight: Font.Bold
                color: Theme.onSurface
                elide: Text.ElideRight
            }
            OmbrixIconButton {
                id: closeButton
                objectName: "ratingsPanelClose"
                focus: true
                glyph: Glyphs.x
                label: AppLocalizations.close
                onClicked: root.closeRequested()
            }
        }
        Repeater {
            model: [{ heading: "Audience", list: root.audience }, { heading: "Critics", list: root.critics }]
            delegate: Column {
                id: group
                // One group: its fixed heading and its ratings.
                required property var modelData
                visible: group.modelData.list.length > 0
                width: column.width
                spacing: 6
                Text {
                    objectName: "ratingsPanelHeading-" + group.modelData.heading
                    topPadding: 6
                    text: group.modelData.heading
                    textFormat: Text.PlainText
                    font.family: Theme.labelSmall.font.family
                    font.pointSize: Theme.labelSmall.font.pointSize
                    font.weight: Font.Bold
                    color: Theme.onSurfaceVariant
                }
                Repeater {
                    model: group.modelData.list
                    delegate: Row {
                        id: line
                        // One rating map.
                        required property var modelData
                        width: group.width
                        spacing: 10
                        RatingProviderMark {
                            anchors.verticalCenter: parent.verticalCenter
                            provider: line.modelData.provider
                            size: 28
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            width: line.width - 28 - 20 - score.width
                            text: line.modelData.label
                            textFormat: Text.PlainText
                            font: Theme.bodyMedium.font
                            color: Theme.onSurface
                            elide: Text.ElideRight
                        }
                        Text {
                            id: score
                            anchors.verticalCenter: parent.verticalCenter
                            text: line.modelData.displayScore
                            textFormat: Text.PlainText
                            font.family: TabularFont.family
                            font.pointSize: Theme.bodyMedium.font.pointSize
                            font.weight: Font.Bold
                            color: Theme.onSurface
                        }
                    }
                }
            }
        }
    }
}
