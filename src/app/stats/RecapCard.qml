pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Stats

// The recap of one period as a bordered card (the part a share renders):
// the period, the total, the daily average and the change, the films and
// series, the five most watched titles, the dominant genre and the best
// streak.
Rectangle {
    id: root
    required property RecapScreenModel model
    readonly property bool tv: FocusToolkit.tv
    implicitHeight: column.implicitHeight + 40
    radius: Theme.radiusLarge
    color: Theme.raised
    border.color: Theme.hairline
    border.width: 1

    Column {
        id: column
        x: 20
        y: 20
        width: root.width - 40
        spacing: 14

        Column {
            width: parent.width
            spacing: 6
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: root.model.periodLabel
                textFormat: Text.PlainText
                font.pixelSize: 14
                color: Theme.mutedText
            }
            Text {
                objectName: "recapWatchTime"
                anchors.horizontalCenter: parent.horizontalCenter
                text: root.model.watchTime
                textFormat: Text.PlainText
                font.pixelSize: 40
                font.bold: true
                color: Theme.text
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: AppLocalizations.totalWatchTime
                textFormat: Text.PlainText
                font.pixelSize: 14
                color: Theme.mutedText
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 8
                topPadding: 6
                StatsPill {
                    objectName: "recapDailyAverage"
                    label: root.model.dailyAverage
                }
                StatsPill {
                    objectName: "recapChange"
                    visible: root.model.hasChange
                    glyph: root.model.changeGlyph
                    label: root.model.changeText
                }
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 8
                StatsPill {
                    visible: root.model.moviesChip.length > 0
                    glyph: root.model.filmGlyph
                    label: root.model.moviesChip
                }
                StatsPill {
                    visible: root.model.seriesChip.length > 0
                    glyph: root.model.seriesGlyph
                    label: root.model.seriesChip
                }
            }
        }

        Text {
            visible: root.model.topWatched.length > 0
            text: AppLocalizations.mostWatched
            textFormat: Text.PlainText
            font.pixelSize: 18
            font.bold: true
            color: Theme.text
        }
        HorizontalScrollView {
            id: posters
            objectName: "recapPosters"
            visible: root.model.topWatched.length > 0
            width: parent.width
            readonly property real posterWidth: root.tv ? 130 : 100
            height: posterWidth * 1.5 + 44
            spacing: 12
            model: root.model.topWatched
            delegate: Column {
                id: ranked
                required property int index
                required property var modelData  // one row map of the view model
                width: posters.posterWidth
                spacing: 6
                TvFocusable {
                    id: poster
                    objectName: "recapPoster-" + ranked.index
                    width: parent.width
                    height: width * 1.5
                    onSelect: root.model.openTop(ranked.index)
                    StatsPoster {
                        anchors.fill: parent
                        url: ranked.modelData.posterUrl
                        placeholderGlyph: root.model.filmGlyph
                    }
                    Rectangle {
                        x: 6
                        y: 6
                        width: rank.implicitWidth + 12
                        height: 22
                        radius: 6
                        color: Qt.rgba(0, 0, 0, 0.6)
                        Text {
                            id: rank
                            anchors.centerIn: parent
                            text: ranked.modelData.rank
                            textFormat: Text.PlainText
                            font.bold: true
                            font.pixelSize: 12
                            color: "white"
                        }
                    }
                }
                Text {
                    width: parent.width
                    text: ranked.modelData.name
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font.pixelSize: 12
                    color: Theme.text
                }
            }
        }

        Row {
            id: tiles
            width: parent.width
            spacing: 12
            readonly property int count: (root.model.dominantGenre.length > 0 ? 1 : 0)
                                         + (root.model.streakValue.length > 0 ? 1 : 0)
            readonly property real tileWidth: (width - (count - 1) * 12) / Math.max(1, count)
            visible: count > 0
            Repeater {
                model: [
                    { glyph: root.model.genreGlyph, value: root.model.dominantGenre,
                      label: AppLocalizations.dominantGenre },
                    { glyph: root.model.streakGlyph, value: root.model.streakValue,
                      label: AppLocalizations.streakBest }
                ]
                delegate: Rectangle {
                    id: tile
                    required property var modelData  // one row map of the view model
                    visible: tile.modelData.value.length > 0
                    width: tiles.tileWidth
                    height: 96
                    radius: Theme.radiusMedium
                    color: Theme.raisedHigh
                    Column {
                        anchors.centerIn: parent
                        width: parent.width - 16
                        spacing: 4
                        OmbrixIcon {
                            anchors.horizontalCenter: parent.horizontalCenter
                            glyph: tile.modelData.glyph
                            size: 22
                            color: Theme.primary
                        }
                        Text {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: tile.modelData.value
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font.bold: true
                            font.pixelSize: 15
                            color: Theme.text
                        }
                        Text {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: tile.modelData.label
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.pixelSize: 12
                            color: Theme.mutedText
                        }
                    }
                }
            }
        }
    }
}
