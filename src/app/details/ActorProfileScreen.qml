pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Details

// "/actor/:personId": a person's picture and name, their facts, then their
// films and their series as poster grids. Arrows walk a grid (down from a
// grid's last row to the next grid, up back), Enter opens a title, Escape
// and Back leave the page.
Page {
    id: page
    // The router's entry: a map of the route's fields (RouterModel), so a var.
    property var entry: ({})
    property RouterModel router
    readonly property AppContent app: StartupGate.content as AppContent
    property ActorProfileScreenModel model: ActorProfileScreenModel {
        content: page.app
        personId: page.entry.args && page.entry.args.personId !== undefined ? Number(page.entry.args.personId) : 0
    }
    readonly property bool tv: FocusToolkit.tv
    readonly property real sidePadding: Responsive.horizontalPadding(page.width)
    readonly property real gridWidth: page.width - 2 * page.sidePadding
    readonly property int columns: Responsive.gridCrossAxisCount(page.width, page.app ? page.app.cardScale : 1)
    // The filmography's tile: 12 between columns and between rows.
    readonly property contentGridTile tile: Responsive.contentGridTile(
        page.gridWidth, Math.max(1, page.columns), 12, 12, Theme.textScale)
    readonly property real cellWidth: page.tile.crossAxisStride
    readonly property bool ready: page.model.kind === ActorProfileView.Kind.content
    focus: true
    background: Rectangle { color: Theme.scaffoldBackground }

    function leave() { page.model.leave() }
    function focusFirstGrid() {
        if (movieGrid.count > 0) movieGrid.forceActiveFocus()
        else if (seriesGrid.count > 0) seriesGrid.forceActiveFocus()
    }
    function reveal(item: Item) {
        if (!item) return
        const top = item.mapToItem(column, 0, 0).y
        const bottom = top + item.height
        if (top < scroller.contentY + 56) scroller.contentY = Math.max(0, top - 72)
        else if (bottom > scroller.contentY + scroller.height)
            scroller.contentY = Math.min(scroller.contentHeight - scroller.height, bottom - scroller.height + 16)
    }

    Keys.onEscapePressed: page.leave()
    Keys.onBackPressed: page.leave()

    // Loading and failure keep a bar with the way back.
    header: OmbrixAppBar {
        visible: !page.ready
        title: AppLocalizations.castAndCrew
        canGoBack: true
        onBackRequested: page.leave()
    }

    LoadingState {
        anchors.centerIn: parent
        visible: page.model.kind === ActorProfileView.Kind.loading
        compact: true
    }
    ErrorState {
        objectName: "actorProfileError"
        anchors.centerIn: parent
        visible: page.model.kind === ActorProfileView.Kind.failed
        focus: visible
        message: AppLocalizations.failedToLoadContent
        hasRetry: true
        onRetry: page.model.retry()
    }

    Flickable {
        id: scroller
        objectName: "actorProfileScroller"
        anchors.fill: parent
        visible: page.ready
        contentHeight: column.height + 32
        boundsBehavior: Flickable.DragOverBounds
        clip: true

        Column {
            id: column
            width: scroller.width
            spacing: 16

            // The person's picture under a gradient, the name at its foot.
            Item {
                id: picture
                width: column.width
                height: 300
                Rectangle {
                    anchors.fill: parent
                    color: Theme.surface
                    visible: page.model.pictureUrl.length === 0
                    OmbrixIcon {
                        anchors.centerIn: parent
                        glyph: Glyphs.userRound
                        size: 120
                        color: Theme.mutedText
                    }
                }
                Image {
                    objectName: "actorProfilePicture"
                    anchors.fill: parent
                    visible: page.model.pictureUrl.length > 0
                    source: page.model.pictureUrl.length > 0 ? NetworkImages.source(page.model.pictureUrl) : ""
                    sourceSize.width: 780
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    cache: false
                }
                Rectangle {
                    anchors.fill: parent
                    gradient: Gradient {
                        GradientStop { position: 0; color: "transparent" }
                        GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.87) }
                    }
                }
                Text {
                    objectName: "actorProfileName"
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.margins: page.sidePadding
                    text: page.model.name
                    textFormat: Text.PlainText
                    color: "white"
                    font.bold: true
                    font.pixelSize: 22 * 1.5
                    wrapMode: Text.Wrap
                    style: Text.Raised
                    styleColor: Qt.rgba(0, 0, 0, 0.54)
                }
                OmbrixIconButton {
                    x: 8
                    y: 8
                    glyph: Glyphs.arrowLeft
                    onClicked: page.leave()
                }
            }

            Flow {
                x: page.sidePadding
                width: page.gridWidth
                spacing: 8
                visible: page.model.facts.length > 0
                Repeater {
                    model: page.model.facts
                    delegate: Rectangle {
                        id: chip
                        required property string modelData
                        radius: 8
                        color: Theme.surfaceContainerHigh
                        width: chipText.implicitWidth + 16
                        height: chipText.implicitHeight + 8
                        Text {
                            id: chipText
                            anchors.centerIn: parent
                            text: chip.modelData
                            textFormat: Text.PlainText
                            color: Theme.onSurface
                            font.pixelSize: 12
                        }
                    }
                }
            }

            Text {
                x: page.sidePadding
                visible: page.model.hasMovies
                text: AppLocalizations.movies
                textFormat: Text.PlainText
                color: Theme.onSurface
                font.pixelSize: 16
                font.bold: true
            }
            GridView {
                id: movieGrid
                objectName: "actorMovieGrid"
                x: page.sidePadding
                width: page.gridWidth + 12
                height: contentHeight
                visible: page.model.hasMovies
                interactive: false
                keyNavigationEnabled: true
                focus: page.ready && count > 0
                cellWidth: page.cellWidth
                cellHeight: page.tile.mainAxisStride
                model: page.model.movies
                onModelChanged: if (page.model.movies) page.model.movies.columns = page.columns
                delegate: ChannelCard {
                    id: movieCard
                    objectName: "actorMovieCard-" + movieCard.index
                    cards: page.model.movies
                    width: movieGrid.cellWidth - 12
                    focus: GridView.isCurrentItem
                    onActiveFocusChanged: if (movieCard.activeFocus) page.reveal(movieCard)
                }
                Keys.onDownPressed: (event) => {
                    if (currentIndex + page.columns < count) { event.accepted = false; return }
                    if (seriesGrid.count > 0) seriesGrid.forceActiveFocus()
                }
            }

            Text {
                x: page.sidePadding
                visible: page.model.hasSeries
                text: AppLocalizations.series
                textFormat: Text.PlainText
                color: Theme.onSurface
                font.pixelSize: 16
                font.bold: true
            }
            GridView {
                id: seriesGrid
                objectName: "actorSeriesGrid"
                x: page.sidePadding
                width: page.gridWidth + 12
                height: contentHeight
                visible: page.model.hasSeries
                interactive: false
                keyNavigationEnabled: true
                cellWidth: page.cellWidth
                cellHeight: page.tile.mainAxisStride
                model: page.model.series
                onModelChanged: if (page.model.series) page.model.series.columns = page.columns
                delegate: ChannelCard {
                    id: seriesCard
                    objectName: "actorSeriesCard-" + seriesCard.index
                    cards: page.model.series
                    width: seriesGrid.cellWidth - 12
                    focus: GridView.isCurrentItem
                    onActiveFocusChanged: if (seriesCard.activeFocus) page.reveal(seriesCard)
                }
                Keys.onUpPressed: (event) => {
                    if (currentIndex >= page.columns || movieGrid.count === 0) { event.accepted = false; return }
                    movieGrid.forceActiveFocus()
                }
            }

            Text {
                objectName: "actorNoFilmography"
                x: page.sidePadding
                width: page.gridWidth
                visible: page.model.noFilmography
                text: AppLocalizations.noFilmographyAvailable
                textFormat: Text.PlainText
                color: Theme.mutedText
                wrapMode: Text.Wrap
            }
        }
    }

    onColumnsChanged: {
        if (page.model.movies) page.model.movies.columns = page.columns
        if (page.model.series) page.model.series.columns = page.columns
    }
    Connections {
        target: page.model
        function onCardsChanged() { Qt.callLater(page.focusFirstGrid) }
    }
}
