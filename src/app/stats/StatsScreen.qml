pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Stats

// "/stats": the range segments under the app bar (with the recap button),
// then the statistics of the range: the hero, films and series, the genres,
// the most watched titles, the activity and the achievements. A placeholder
// while a range loads, the error with a retry when it failed. Arrows move
// between the segments, the cards and the badges; Enter opens; Escape and
// Back leave.
Page {
    id: page
    // The router's entry: a map of the route's fields (RouterModel), so a var.
    property var entry: ({})
    property RouterModel router
    readonly property AppContent app: StartupGate.content as AppContent
    property StatsScreenModel model: StatsScreenModel {
        content: page.app
    }
    readonly property bool tv: FocusToolkit.tv
    readonly property real sidePadding: Responsive.horizontalPadding(page.width)
    readonly property bool ready: page.model.kind === StatsView.Kind.content
    focus: true
    background: Rectangle { color: Theme.scaffoldBackground }

    // The badge whose dialog is open takes focus back when it closes.
    property Item badgeOrigin: null
    function openBadge(badge: var) {
        page.badgeOrigin = page.Window.activeFocusItem
        badgeDialog.badge = badge
        badgeDialog.open()
    }

    Keys.onEscapePressed: page.model.leave()
    Keys.onBackPressed: page.model.leave()
    Component.onCompleted: Qt.callLater(ranges.focusSelected)

    header: OmbrixAppBar {
        title: AppLocalizations.stats
        canGoBack: true
        onBackRequested: page.model.leave()
        OmbrixIconButton {
            objectName: "statsRecapButton"
            glyph: page.model.recapGlyph
            label: AppLocalizations.recap
            onClicked: page.model.openRecap()
        }
    }

    StatsSegmentedControl {
        id: ranges
        objectName: "statsRanges"
        x: page.sidePadding
        y: 8
        width: page.width - 2 * page.sidePadding
        labels: page.model.rangeLabels
        selected: page.model.rangeIndex
        segmentName: "statsRange"
        onChosen: (index) => page.model.selectRange(index)
    }

    Item {
        id: body
        anchors.top: ranges.bottom
        anchors.topMargin: 12
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        SkeletonListScreen {
            objectName: "statsLoading"
            anchors.fill: parent
            visible: page.model.kind === StatsView.Kind.loading
        }
        ErrorState {
            objectName: "statsError"
            anchors.centerIn: parent
            width: Math.min(parent.width, 480)
            visible: page.model.kind === StatsView.Kind.failed
            message: AppLocalizations.failedToLoadStatistics
            hasRetry: true
            onRetry: page.model.retry()
        }
        Flickable {
            id: scroller
            objectName: "statsContent"
            anchors.fill: parent
            visible: page.ready
            contentHeight: column.height + 32
            boundsBehavior: Flickable.DragOverBounds
            clip: true

            Column {
                id: column
                width: scroller.width
                spacing: 16

                // The hero: the total, its caption and the pills.
                Rectangle {
                    x: page.sidePadding
                    width: column.width - 2 * page.sidePadding
                    height: hero.implicitHeight + 40
                    radius: Theme.radiusLarge
                    color: Theme.raised
                    border.color: Theme.hairline
                    Column {
                        id: hero
                        anchors.centerIn: parent
                        width: parent.width - 32
                        spacing: 6
                        Text {
                            objectName: "statsWatchTime"
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: page.model.watchTime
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
                        Item { width: 1; height: 6 }
                        Flow {
                            id: pills
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: Math.min(parent.width, pillsRow.implicitWidth)
                            spacing: 8
                            Repeater {
                                objectName: "statsPills"
                                model: page.model.pills
                                delegate: StatsPill {
                                    required property var modelData  // one row map of the view model
                                    glyph: modelData.glyph
                                    label: modelData.label
                                }
                            }
                        }
                        // Measures the pills on one line, to centre the flow.
                        Row {
                            id: pillsRow
                            visible: false
                            spacing: 8
                            Repeater {
                                model: page.model.pills
                                delegate: StatsPill {
                                    required property var modelData  // one row map of the view model
                                    glyph: modelData.glyph
                                    label: modelData.label
                                }
                            }
                        }
                    }
                }

                // Films and series.
                Row {
                    x: page.sidePadding
                    spacing: 12
                    readonly property real cardWidth: (column.width - 2 * page.sidePadding - 12) / 2
                    Repeater {
                        model: [
                            { label: AppLocalizations.movies, count: page.model.moviesWatched,
                              glyph: page.model.filmGlyph, color: "#2196F3" },
                            { label: AppLocalizations.series, count: page.model.seriesWatched,
                              glyph: page.model.seriesGlyph, color: "#9C27B0" }
                        ]
                        delegate: Rectangle {
                            id: typeCard
                            required property var modelData  // one row map of the view model
                            width: parent.cardWidth
                            height: 110
                            radius: Theme.radiusMedium
                            color: Theme.raised
                            border.color: Theme.hairline
                            Column {
                                anchors.centerIn: parent
                                spacing: 4
                                OmbrixIcon {
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    glyph: typeCard.modelData.glyph
                                    size: 26
                                    color: typeCard.modelData.color
                                }
                                Text {
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    text: typeCard.modelData.count
                                    textFormat: Text.PlainText
                                    font.bold: true
                                    font.pixelSize: 22
                                    color: Theme.text
                                }
                                Text {
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    text: typeCard.modelData.label
                                    textFormat: Text.PlainText
                                    font.pixelSize: 13
                                    color: Theme.mutedText
                                }
                            }
                        }
                    }
                }

                StatsSectionTitle {
                    objectName: "statsGenresTitle"
                    inset: page.sidePadding
                    visible: page.model.genres !== StatsView.Genres.none
                    text: page.model.genres === StatsView.Genres.donut ? AppLocalizations.topGenres
                                                                       : AppLocalizations.favoriteGenres
                }
                GenreDonut {
                    width: column.width
                    inset: page.sidePadding
                    model: page.model
                    visible: page.model.genres === StatsView.Genres.donut && page.model.donutSlices.length > 0
                }
                GenreBars {
                    width: column.width
                    inset: page.sidePadding
                    model: page.model
                    visible: page.model.genres === StatsView.Genres.bars
                }

                StatsSectionTitle {
                    inset: page.sidePadding
                    visible: page.model.mostWatched.length > 0
                    text: AppLocalizations.mostWatched
                }
                MostWatchedRow {
                    width: column.width
                    visible: page.ready && count > 0
                    inset: page.sidePadding
                    stats: page.model
                }

                StatsSectionTitle {
                    objectName: "statsActivityTitle"
                    inset: page.sidePadding
                    text: AppLocalizations.activity
                }
                ActivityBars {
                    objectName: "statsActivityBars"
                    width: column.width
                    inset: page.sidePadding
                    model: page.model
                    visible: page.model.activity === StatsView.Activity.dayBars
                }
                HeatmapGrid {
                    objectName: "statsHeatmap"
                    width: column.width
                    inset: page.sidePadding
                    model: page.model
                    visible: page.model.activity === StatsView.Activity.heatmap
                }

                StatsSectionTitle {
                    objectName: "statsAchievementsTitle"
                    inset: page.sidePadding
                    text: AppLocalizations.achievements
                }
                AchievementsGrid {
                    width: column.width
                    windowWidth: page.width
                    inset: page.sidePadding
                    model: page.model
                    onOpened: (badge) => page.openBadge(badge)
                }
            }
        }
    }

    BadgeDialog {
        id: badgeDialog
        onClosed: if (page.badgeOrigin) page.badgeOrigin.forceActiveFocus(Qt.OtherFocusReason)
    }
}
