pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Tracking

// "/series-calendar": the week title with its arrows, the strip of the
// week's days and, below it, each day with the cards of its episodes.
// Arrows and Tab move between the arrows, the days and the cards; Enter
// opens; Escape and Back leave. Outside TV a horizontal drag pages.
Page {
    id: page
    // The router's entry: a map of the route's fields (RouterModel), so a var.
    property var entry: ({})
    property RouterModel router
    readonly property AppContent app: StartupGate.content as AppContent
    property SeriesCalendarModel model: SeriesCalendarModel {
        content: page.app
    }
    readonly property bool tv: page.model.tv
    readonly property bool profileReady: page.model.kind !== SeriesCalendarView.Kind.profileLoading
    focus: true
    background: Rectangle { color: Theme.scaffoldBackground }

    function leave() {
        if (page.router && !page.router.pop()) page.router.go("/home")
    }
    Keys.onEscapePressed: page.leave()
    Keys.onBackPressed: page.leave()

    header: OmbrixAppBar {
        title: AppLocalizations.seriesCalendar
        canGoBack: true
        onBackRequested: page.leave()
    }

    Connections {
        target: page.model
        function onDayScrollRequested(index: int, animated: bool) {
            Qt.callLater(days.ensureDayVisible, index, animated)
        }
        function onListResetRequested() {
            days.scroll.stop()
            days.contentY = 0
        }
        function onStripFocusRequested(index: int) {
            Qt.callLater(strip.focusCell, index)
        }
        function onDayFocusRequested(index: int) {
            days.focusFirstCard(index)
        }
    }

    OmbrixCircularProgress {
        objectName: "calendarProfileLoading"
        anchors.centerIn: parent
        width: 36
        height: 36
        visible: !page.profileReady
    }

    Item {
        id: frame
        visible: page.profileReady
        width: Math.min(page.width, page.tv ? 1120 : 900)
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        readonly property real insetX: page.tv ? 40 : 16
        readonly property real insetY: page.tv ? 24 : 12

        Column {
            id: column
            x: frame.insetX
            y: frame.insetY
            width: frame.width - 2 * frame.insetX
            height: frame.height - 2 * frame.insetY
            spacing: 0

            SeriesCalendarWeekControls {
                id: controls
                width: column.width
                title: page.model.weekTitle
                previousEnabled: page.model.previousEnabled
                nextEnabled: page.model.nextEnabled
                onMoved: (delta) => page.model.moveWeek(delta)
            }
            Item { width: 1; height: 12 }

            Item {
                id: area
                objectName: "calendarArea"
                width: column.width
                height: column.height - controls.height - 12 - 8 - note.height

                OmbrixCircularProgress {
                    objectName: "calendarLoading"
                    anchors.centerIn: parent
                    width: 36
                    height: 36
                    visible: page.model.kind === SeriesCalendarView.Kind.loading
                }
                ErrorState {
                    objectName: "calendarError"
                    // The error view lays its alert out in the room it is given.
                    anchors.fill: parent
                    visible: page.model.kind === SeriesCalendarView.Kind.failed
                    message: AppLocalizations.failedToLoadContent
                    hasRetry: true
                    onRetry: page.model.retry()
                }

                Column {
                    id: body
                    anchors.fill: parent
                    visible: page.model.kind === SeriesCalendarView.Kind.content

                    Row {
                        objectName: "calendarStatus"
                        visible: page.model.status !== SeriesCalendarView.Status.none
                        height: visible ? 28 : 0
                        spacing: 6
                        OmbrixIcon {
                            anchors.verticalCenter: statusText.verticalCenter
                            size: 16
                            glyph: page.model.status === SeriesCalendarView.Status.partial
                                   ? Glyphs.triangleAlert : Glyphs.loaderCircle
                            color: Theme.onSurfaceVariant
                        }
                        Text {
                            id: statusText
                            objectName: "calendarStatusText"
                            text: page.model.statusText
                            textFormat: Text.PlainText
                            font.pixelSize: 12
                            color: Theme.onSurfaceVariant
                        }
                    }

                    SeriesCalendarDayStrip {
                        id: strip
                        width: body.width
                        days: page.model.days
                        narrow: page.width < 380
                        selectedIndex: page.model.selectedDayIndex
                        onChosen: (index) => page.model.chooseDay(index)
                    }
                    Item { width: 1; height: 14 }

                    Item {
                        width: body.width
                        height: body.height - strip.height - 14
                                - (page.model.status !== SeriesCalendarView.Status.none ? 28 : 0)

                        SeriesCalendarDayList {
                            id: days
                            objectName: "calendarDays"
                            anchors.fill: parent
                            visible: page.model.weekEpisodeCount > 0
                            days: page.model.days
                            tv: page.tv
                            bottomGap: page.tv ? 28 : 16
                            onOpened: (tmdbId) => page.model.openEpisode(tmdbId)
                        }
                        SeriesCalendarEmptyWeek {
                            objectName: "calendarEmptyWeek"
                            anchors.fill: parent
                            visible: page.model.weekEpisodeCount === 0
                            title: page.model.emptyTitle
                            subtitle: page.model.emptySubtitle
                        }
                    }
                }

                // Swipe paging: a horizontal mouse or touchpad drag anywhere
                // in the area (its children take their presses first).
                property real swipeDistance: 0
                DragHandler {
                    id: swipe
                    objectName: "calendarSwipe"
                    enabled: !page.tv
                    target: null
                    yAxis.enabled: false
                    onTranslationChanged: {
                        area.swipeDistance = swipe.centroid.scenePosition.x
                                             - swipe.centroid.scenePressPosition.x
                    }
                    onCanceled: area.swipeDistance = 0
                    onActiveChanged: {
                        if (!swipe.active) page.model.swipe(area.swipeDistance)
                        area.swipeDistance = 0
                    }
                }
            }

            Item { width: 1; height: 8 }
            Text {
                id: note
                width: column.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: AppLocalizations.calendarAirDateNote
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: Theme.mutedText
            }
        }
    }
}
