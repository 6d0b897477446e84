pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// One day: its header (the accent bar, the date, "Today") and its episode
// cards, or an em dash without episodes.
Item {
    id: section
    property var day: ({})  // a day map of the model
    property bool tv: false
    signal opened(int tmdbId)
    readonly property bool twoColumns: section.tv && section.width >= 800
    implicitHeight: header.height + content.height + 20

    function focusFirstCard() {
        const card = cards.itemAt(0) as Item
        if (card) card.forceActiveFocus()
    }

    Row {
        id: header
        objectName: "calendarDayHeader"
        width: section.width
        height: 28
        spacing: 10
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 4
            height: 24
            radius: 2
            color: section.day.today ? Theme.primary : Theme.strongOutline
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: section.width - 14 - (todayLabel.visible ? todayLabel.implicitWidth + 10 : 0)
            text: section.day.header
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 17
            font.weight: 700
            color: Theme.text
        }
        Text {
            id: todayLabel
            anchors.verticalCenter: parent.verticalCenter
            visible: section.day.today
            width: visible ? implicitWidth : 0
            text: AppLocalizations.today
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.weight: 600
            color: Theme.primary
        }
    }

    Item {
        id: content
        anchors.top: header.bottom
        width: section.width
        height: section.day.hasEpisodes ? flow.height + 10 : dash.height + 8

        Text {
            id: dash
            visible: !section.day.hasEpisodes
            x: 14
            y: 8
            text: "—"
            textFormat: Text.PlainText
            font.pixelSize: 14
            color: Theme.mutedText
        }
        Flow {
            id: flow
            y: 10
            width: section.width
            spacing: 12
            visible: section.day.hasEpisodes
            Repeater {
                id: cards
                model: section.day.episodes
                delegate: SeriesCalendarEpisodeCard {
                    required property var modelData  // an episode map of the day
                    objectName: "calendarEpisode_" + modelData.key
                    width: section.twoColumns ? (section.width - 12) / 2 : section.width
                    episode: modelData
                    tv: section.tv
                    onSelect: section.opened(modelData.tmdbId)
                }
            }
        }
    }
}
