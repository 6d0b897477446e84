pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Stats

// "/stats/recap": the period selector (previous, the label with the month
// and year segments, next) under the app bar with its share button, then
// the recap card of the period. A placeholder while it loads, the error with
// a retry when it failed. Escape and Back leave.
Page {
    id: page
    property var entry: ({})  // the router's entry: a map of the route's fields
    property RouterModel router
    readonly property AppContent app: StartupGate.content as AppContent
    property RecapScreenModel model: RecapScreenModel {
        content: page.app
    }
    readonly property bool tv: FocusToolkit.tv
    readonly property real sidePadding: Responsive.horizontalPadding(page.width)
    readonly property alias card: recapCard
    focus: true
    background: Rectangle { color: Theme.scaffoldBackground }

    Keys.onEscapePressed: page.model.leave()
    Keys.onBackPressed: page.model.leave()
    Component.onCompleted: Qt.callLater(modes.focusSelected)

    header: OmbrixAppBar {
        title: AppLocalizations.recap
        canGoBack: true
        onBackRequested: page.model.leave()
        OmbrixIconButton {
            objectName: "recapShareButton"
            glyph: page.model.sharing ? "" : page.model.shareGlyph
            busy: page.model.sharing
            label: AppLocalizations.share
            onClicked: page.model.share(recapCard)
        }
    }

    Item {
        id: selector
        x: page.sidePadding
        y: 8
        width: page.width - 2 * page.sidePadding
        height: selectorColumn.implicitHeight
        OmbrixIconButton {
            objectName: "recapPrevious"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            glyph: page.model.previousGlyph
            onClicked: page.model.previous()
        }
        Column {
            id: selectorColumn
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(280, parent.width - 120)
            spacing: 8
            Text {
                objectName: "recapPeriodLabel"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: page.model.periodLabel
                textFormat: Text.PlainText
                font.bold: true
                font.pixelSize: 17
                color: Theme.text
            }
            StatsSegmentedControl {
                id: modes
                width: parent.width
                implicitHeight: 34
                labels: [AppLocalizations.month, AppLocalizations.year]
                selected: page.model.mode
                segmentName: "recapMode"
                onChosen: (index) => page.model.setMode(index)
            }
        }
        OmbrixIconButton {
            objectName: "recapNext"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            glyph: page.model.nextGlyph
            enabled: page.model.canGoNext
            onClicked: page.model.next()
        }
    }

    Item {
        anchors.top: selector.bottom
        anchors.topMargin: 12
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        SkeletonListScreen {
            objectName: "recapLoading"
            anchors.fill: parent
            visible: page.model.kind === StatsView.Kind.loading
        }
        ErrorState {
            objectName: "recapError"
            anchors.centerIn: parent
            width: Math.min(parent.width, 480)
            visible: page.model.kind === StatsView.Kind.failed
            message: AppLocalizations.failedToLoadStatistics
            hasRetry: true
            onRetry: page.model.retry()
        }
        Flickable {
            id: scroller
            objectName: "recapContent"
            anchors.fill: parent
            visible: page.model.kind === StatsView.Kind.content
            contentHeight: recapCard.height + 32
            boundsBehavior: Flickable.DragOverBounds
            clip: true
            RecapCard {
                id: recapCard
                objectName: "recapCard"
                model: page.model
                width: page.tv ? Math.min(720, scroller.width - 2 * page.sidePadding)
                               : scroller.width - 2 * page.sidePadding
                x: (scroller.width - width) / 2
                height: implicitHeight
            }
        }
    }
}
