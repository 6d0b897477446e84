import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// One announced episode: the poster, the series, "S01 · E05" and the
// episode's name; Enter or a click opens the series.
TvFocusable {
    id: card
    property var episode: ({})  // an episode map of the model
    property bool tv: false
    readonly property real posterWidth: card.tv ? 72 : 62
    readonly property real posterHeight: card.tv ? 104 : 90
    height: card.posterHeight + 20 + 2
    borderRadius: 12
    Accessible.role: Accessible.Button
    Accessible.name: card.episode.title
    Accessible.description: card.episode.tag

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: Theme.card
        border.width: 1
        border.color: Theme.hairline
    }
    Row {
        x: 11
        y: 11
        width: card.width - 22
        spacing: 14
        Rectangle {
            id: poster
            width: card.posterWidth
            height: card.posterHeight
            radius: 8
            clip: true
            color: Theme.raisedHigh
            OmbrixIcon {
                anchors.centerIn: parent
                visible: image.status !== Image.Ready
                glyph: Glyphs.imageOff
                size: 22
                color: Theme.mutedText
            }
            Image {
                id: image
                anchors.fill: parent
                readonly property string url: card.episode.posterUrl
                visible: image.url.length > 0 && image.status === Image.Ready
                source: image.url.length > 0 ? NetworkImages.source(image.url) : ""
                sourceSize.width: 160
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                cache: false
            }
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - poster.width - 14 - arrow.width - 6 - 14
            Text {
                width: parent.width
                text: card.episode.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 16
                font.weight: 700
                color: Theme.text
            }
            Item { width: 1; height: 5 }
            Text {
                objectName: "calendarEpisodeTag"
                text: card.episode.tag
                textFormat: Text.PlainText
                font.pixelSize: 13
                font.weight: 600
                color: Theme.primary
            }
            Item { width: 1; height: 3 }
            Text {
                width: parent.width
                text: card.episode.name
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                elide: Text.ElideRight
                maximumLineCount: 2
                font.pixelSize: 14
                color: Theme.onSurfaceVariant
            }
        }
        OmbrixIcon {
            id: arrow
            anchors.verticalCenter: parent.verticalCenter
            glyph: Glyphs.chevronRight
            mirrored: Qt.application.layoutDirection === Qt.RightToLeft
            size: 18
            color: Theme.mutedText
        }
    }
}
