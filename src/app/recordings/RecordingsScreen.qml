pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Recordings

// "/settings/recordings": the recorded videos and the scheduled recordings
// of the current profile in two tabs, the settings in the top bar. Tab
// moves between the actions; Left and Right switch tabs on the tab bar;
// Escape and Back leave.
Page {
    id: page
    // The router's entry: a map of the route's fields (RouterModel), so a var.
    property var entry: ({})
    property RouterModel router
    readonly property AppContent app: StartupGate.content as AppContent
    property RecordingsScreenModel model: RecordingsScreenModel {
        content: page.app
    }
    readonly property real listWidth: Math.min(960, page.width)
    readonly property real sidePadding: Responsive.horizontalPadding(page.width)
    focus: true
    background: Rectangle { color: Theme.scaffoldBackground }

    Keys.onEscapePressed: page.model.leave()
    Keys.onBackPressed: page.model.leave()
    Component.onCompleted: if (page.model.tv) Qt.callLater(() => settingsButton.forceActiveFocus(Qt.TabFocusReason))

    header: OmbrixAppBar {
        title: RecordingTexts.recordings
        canGoBack: true
        onBackRequested: page.model.leave()
        OmbrixIconButton {
            id: settingsButton
            objectName: "recordingsSettings"
            activeFocusOnTab: true
            glyph: Glyphs.userRoundCog
            label: RecordingTexts.settings
            onClicked: page.model.openSettings()
        }
    }

    Column {
        id: above
        width: parent.width
        OmbrixLinearProgress {
            objectName: "recordingsLoading"
            visible: page.model.loading
            width: parent.width
        }
        Row {
            objectName: "recordingsError"
            visible: page.model.error
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: RecordingTexts.error
                textFormat: Text.PlainText
                font: Theme.bodyMedium.font
                color: Theme.error
            }
            OmbrixTextButton {
                objectName: "recordingsRetry"
                text: RecordingTexts.retry
                activeFocusOnTab: true
                onClicked: page.model.refresh()
            }
        }
    }

    OmbrixPageTabs {
        id: tabs
        objectName: "recordingsTabs"
        anchors.top: above.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        labels: [RecordingTexts.videos, RecordingTexts.planned]

        Item {
            anchors.fill: parent
            RecordingJobList {
                id: videoList
                objectName: "recordingsVideos"
                width: page.listWidth
                height: parent.height
                anchors.horizontalCenter: parent.horizontalCenter
                screen: page.model
                sidePadding: page.sidePadding
                model: page.model.videos
            }
            PullToRefresh {
                view: videoList
                refreshing: page.model.loading
                onTriggered: page.model.refresh()
            }
        }
        Item {
            anchors.fill: parent
            RecordingJobList {
                id: plannedList
                objectName: "recordingsPlanned"
                width: page.listWidth
                height: parent.height
                anchors.horizontalCenter: parent.horizontalCenter
                screen: page.model
                sidePadding: page.sidePadding
                planned: true
                model: page.model.planned
            }
            PullToRefresh {
                view: plannedList
                refreshing: page.model.loading
                onTriggered: page.model.refresh()
            }
        }
    }

    RecordingDialogLayer {
        anchors.fill: parent
        host: page.model.dialogs
    }
}
