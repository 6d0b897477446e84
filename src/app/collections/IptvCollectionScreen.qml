import QtQuick
import QtQuick.Controls
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Collections

// "/iptv-collection/:collectionId": one collection's title in the app bar,
// the All / Movies / Series choice, then the titles the profile's sources
// carry as a poster grid under the results count, paged as the grid nears
// its end. Escape and Back leave.
Page {
    id: page
    objectName: "iptvCollectionScreen"
    // The router's entry: a map of the route's fields (RouterModel), so a var.
    property var entry: ({})
    property RouterModel router
    readonly property AppContent app: StartupGate.content as AppContent
    property IptvCollectionScreenModel model: IptvCollectionScreenModel {
        content: page.app
        collectionId: page.entry.args && page.entry.args.collectionId !== undefined ? String(page.entry.args.collectionId) : ""
    }
    readonly property bool tv: FocusToolkit.tv
    focus: true
    background: Rectangle { color: Theme.scaffoldBackground }

    function leave() { if (page.router && !page.router.pop()) page.router.go("/home") }
    Keys.onEscapePressed: page.leave()
    Keys.onBackPressed: page.leave()
    Component.onCompleted: Qt.callLater(() => { if (choices.itemAt(0)) choices.itemAt(0).forceActiveFocus() })

    header: OmbrixAppBar {
        title: page.model.title
        canGoBack: true
        onBackRequested: page.leave()
    }

    Flow {
        id: pills
        objectName: "iptvCollectionFilters"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 8
        spacing: 8
        Repeater {
            id: choices
            model: [
                { filter: IptvCollectionView.Filter.all, label: AppLocalizations.all },
                { filter: IptvCollectionView.Filter.movies, label: AppLocalizations.movies },
                { filter: IptvCollectionView.Filter.series, label: AppLocalizations.series }
            ]
            delegate: OmbrixChoicePill {
                id: pill
                // One choice (a map: filter, label).
                required property var modelData
                required property int index
                objectName: "iptvCollectionFilter-" + pill.index
                text: pill.modelData.label
                selected: page.model.filter === pill.modelData.filter
                focus: pill.index === 0
                activeFocusOnTab: true
                KeyNavigation.right: choices.itemAt(pill.index + 1)
                KeyNavigation.left: choices.itemAt(pill.index - 1)
                KeyNavigation.down: grid.visible ? grid : null
                onClicked: page.model.chooseFilter(pill.modelData.filter)
            }
        }
    }

    Item {
        id: results
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: pills.bottom
        anchors.topMargin: 4
        anchors.bottom: parent.bottom

        LoadingState {
            objectName: "iptvCollectionLoading"
            anchors.centerIn: parent
            visible: page.model.kind === IptvCollectionView.Kind.loading
            title: AppLocalizations.loading
        }
        ErrorState {
            objectName: "iptvCollectionFailed"
            anchors.centerIn: parent
            visible: page.model.kind === IptvCollectionView.Kind.scopeFailed
                     || page.model.kind === IptvCollectionView.Kind.pageFailed
            message: AppLocalizations.failedToLoadCategory
            hasRetry: true
            onRetry: page.model.retry()
        }
        EmptyState {
            objectName: "iptvCollectionEmpty"
            anchors.centerIn: parent
            width: Math.min(parent.width - 32, 480)
            visible: page.model.kind === IptvCollectionView.Kind.empty
            glyph: Glyphs.search
            title: AppLocalizations.noResults
            message: AppLocalizations.iptvCollectionEmpty
        }
        PosterGrid {
            id: grid
            objectName: "iptvCollectionGrid"
            anchors.fill: parent
            visible: page.model.kind === IptvCollectionView.Kind.grid && page.model.cards !== null
            cards: page.model.cards
            spacing: 12
            sidePadding: 16
            cardScale: page.app ? page.app.cardScale : 1
            // End and Home reach the last and the first title.
            Keys.onPressed: (event) => {
                if (event.key === Qt.Key_End && grid.count > 0) {
                    event.accepted = grid.focusCard(grid.count - 1)
                } else if (event.key === Qt.Key_Home && grid.count > 0) {
                    event.accepted = grid.focusCard(0)
                }
            }
            onNearEnd: page.model.nearEnd(Math.max(0, grid.contentHeight + grid.originY - grid.height - grid.contentY), grid.height)
            header: Text {
                objectName: "iptvCollectionResults"
                width: grid.gridWidth
                topPadding: 12
                bottomPadding: 4
                text: page.model.resultsText
                textFormat: Text.PlainText
                font: Theme.bodySmall.font
                color: Theme.mutedText
            }
            footer: Item {
                width: grid.gridWidth
                height: page.model.pageFailed ? failure.implicitHeight + 48
                      : page.model.loadingMore ? 72 : 16
                OmbrixCircularProgress {
                    anchors.centerIn: parent
                    width: 24
                    height: 24
                    visible: page.model.loadingMore && !page.model.pageFailed
                }
                Column {
                    id: failure
                    objectName: "iptvCollectionPageFailure"
                    anchors.centerIn: parent
                    visible: page.model.pageFailed
                    spacing: 8
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: AppLocalizations.failedToLoadCategory
                        textFormat: Text.PlainText
                        font: Theme.bodyMedium.font
                        color: Theme.onSurface
                    }
                    OmbrixTextButton {
                        objectName: "iptvCollectionPageRetry"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: AppLocalizations.retry
                        tvDialogStyle: true
                        onClicked: page.model.retry()
                    }
                }
            }
        }
        Connections {
            target: page.model
            function onCheckEnd() { Qt.callLater(() => { if (grid.visible) grid.checkEnd() }) }
        }
    }
}
