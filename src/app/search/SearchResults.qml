pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Search

// The results area, as the view model chose it: loading, the error with
// its retry, the cast alone, the grid of one type, the sections, or
// nothing found. The section list keeps one item per row, so a row keeps
// its scroll and its focus when a row above it comes or goes.
Item {
    id: root
    required property SearchScreenModel model
    property real cardScale: 1
    readonly property int view: root.model.results

    function focusFirst() {
        if (root.view === SearchView.Results.grid) grid.focusCard(0)
        else if (root.view === SearchView.Results.actors) actorsOnly.focusFirst()
        else if (root.view === SearchView.Results.sections) {
            const rows = [moviesRow, seriesRow, actorsRow, liveRow]
            for (const row of rows) if (row.visible) { row.focusFirst(); return }
        }
    }

    LoadingState {
        objectName: root.view === SearchView.Results.actorsLoading ? "search-actors-loading" : "search-loading"
        visible: root.view === SearchView.Results.loading || root.view === SearchView.Results.actorsLoading
        y: 56
        anchors.horizontalCenter: parent.horizontalCenter
        compact: true
        title: AppLocalizations.loading
        subtitle: root.model.searchedQuery
        glyph: root.view === SearchView.Results.actorsLoading ? Glyphs.castLoading : Glyphs.searchLoading
    }

    ErrorState {
        objectName: "search-error"
        visible: root.view === SearchView.Results.error
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 480)
        height: Math.min(parent.height, 320)
        message: AppLocalizations.somethingWentWrong
        hasRetry: true
        onRetry: root.model.retry()
    }

    SearchMessage {
        objectName: "search-no-results"
        visible: root.view === SearchView.Results.noResults
        y: 48
        width: root.width
        glyph: Glyphs.noResults
        message: root.model.noResultsText
    }

    Flickable {
        id: actorsScroll
        anchors.fill: parent
        visible: root.view === SearchView.Results.actors
        contentHeight: actorsOnly.height + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        SearchActorSection {
            id: actorsOnly
            width: actorsScroll.width
            model: root.model
            shown: root.view === SearchView.Results.actors
        }
    }

    // After the grid's cards: room below the last row and, while more
    // results remain, the loading cell in the place of the next card (in
    // the last row while it has room, else at the start of a row of its
    // own).
    ItemViewEdge {
        id: gridFooter
        content: Item {
            readonly property int nextColumn: grid.count % grid.columns
            readonly property bool ownRow: root.model.hasMore && nextColumn === 0
            width: grid.width - 2 * grid.sidePadding
            height: ownRow ? grid.cellHeight + 32 : 32
            Rectangle {
                objectName: "searchGridMore"
                visible: root.model.hasMore
                x: parent.nextColumn * grid.cellWidth
                y: parent.ownRow ? 0 : -grid.cellHeight
                width: grid.cardWidth
                height: grid.cardWidth * 1.5
                radius: 12
                color: Qt.alpha(Theme.surface, 0.6)
                border.color: Theme.hairline
                Column {
                    anchors.centerIn: parent
                    spacing: 12
                    OmbrixCircularProgress {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 22
                        height: 22
                        strokeWidth: 2
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: AppLocalizations.loading
                        textFormat: Text.PlainText
                        font: Theme.bodyMedium.font
                        color: Theme.text
                    }
                }
            }
        }
    }

    PosterGrid {
        id: grid
        objectName: "searchGrid"
        anchors.fill: parent
        anchors.topMargin: 12
        visible: root.view === SearchView.Results.grid
        cards: root.model.grid
        cardScale: root.cardScale
        sidePadding: Responsive.horizontalPadding(root.width)
        clip: true
        onScrolled: (remaining) => root.model.gridScrolled(remaining)
        footer: gridFooter.component
    }

    Flickable {
        id: sections
        objectName: "searchSections"
        anchors.fill: parent
        visible: root.view === SearchView.Results.sections
        contentHeight: column.height
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        Column {
            id: column
            width: sections.width
            SearchResultSection {
                id: moviesRow
                objectName: "search-section-movies"
                width: parent.width
                visible: root.model.movies !== null && root.model.movies.count > 0
                model: root.model
                cards: root.model.movies
                kind: SearchView.Section.movies
                cardScale: root.cardScale
                title: root.model.moviesTitle
                glyph: Glyphs.clapperboard
            }
            SearchResultSection {
                id: seriesRow
                objectName: "search-section-series"
                width: parent.width
                visible: root.model.series !== null && root.model.series.count > 0
                model: root.model
                cards: root.model.series
                kind: SearchView.Section.series
                entryIndex: 1
                cardScale: root.cardScale
                title: root.model.seriesTitle
                glyph: Glyphs.tvMinimal
            }
            SearchActorLoading {
                width: parent.width
                visible: root.model.loadingActors
            }
            SearchActorSection {
                id: actorsRow
                objectName: "search-section-actors"
                width: parent.width
                visible: !root.model.loadingActors && root.model.actors.length > 0
                model: root.model
                shown: root.view === SearchView.Results.sections
                leaveToKeyboard: true
            }
            SearchResultSection {
                id: liveRow
                objectName: "search-section-live"
                width: parent.width
                visible: root.model.live !== null && root.model.live.count > 0
                model: root.model
                cards: root.model.live
                kind: SearchView.Section.live
                entryIndex: 3
                cardScale: root.cardScale
                title: root.model.liveTitle
                glyph: Glyphs.tv
            }
            Item {
                width: parent.width
                height: root.model.loadingMore ? 54 : 0
                OmbrixCircularProgress {
                    visible: root.model.loadingMore
                    anchors.centerIn: parent
                    width: 22
                    height: 22
                    strokeWidth: 2
                }
            }
            Item { width: 1; height: 32 }
        }
    }
}
