import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Live

// The Live tab of the TV layout on its guide model: the category sidebar
// on the start side, the preview banner across the top of the content side
// (not on Home), and the content — a spinner, the error view with Retry, a
// message, the live discovery home, the programme grid or the channel
// panel. The model holds the selection and decides every focus move; the
// content scope's keys go to it when no view inside used them.
FocusScope {
    id: guide
    objectName: "tvEpgGuide"
    required property TvEpgGuideModel model
    property bool active: true

    Binding { target: guide.model; property: "active"; value: guide.active }
    Binding { target: guide.model; property: "contentScope"; value: contentScope }
    Binding {
        target: guide.model
        property: "entryNode"
        value: gridLoader.item
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.scaffoldBackground
    }

    EpgCategorySidebar {
        id: sidebar
        model: guide.model.sidebar
        // At the start edge, the content after it (mirrored with the layout).
        anchors.left: parent.left
        width: 220
        height: parent.height
        focus: true
    }

    Item {
        id: side
        anchors.left: sidebar.right
        anchors.right: parent.right
        height: parent.height

        EpgPreviewBanner {
            id: banner
            model: guide.model
            visible: guide.model.bannerShown
            width: side.width
            height: visible ? 121 : 0
        }

        FocusScope {
            id: contentScope
            objectName: "live_content"
            y: banner.height
            width: side.width
            height: side.height - banner.height
            activeFocusOnTab: false
            onActiveFocusChanged: guide.model.contentFocusChanged()
            Keys.onPressed: (event) => {
                const descendant = contentScope.Window.activeFocusItem !== contentScope
                event.accepted = guide.model.contentKey(event.key, event.isAutoRepeat, descendant)
            }

            OmbrixCircularProgress {
                objectName: "tvEpgLoading"
                anchors.centerIn: parent
                visible: guide.model.view === TvEpgGuideModel.View.loading
            }
            ErrorState {
                objectName: "tvEpgError"
                anchors.fill: parent
                visible: guide.model.view === TvEpgGuideModel.View.failed
                enabled: guide.model.contentFocused
                message: guide.model.message
                hasRetry: true
                onRetry: guide.model.retry()
            }
            Text {
                objectName: "tvEpgMessage"
                anchors.centerIn: parent
                visible: guide.model.view === TvEpgGuideModel.View.noLiveChannels
                         || guide.model.view === TvEpgGuideModel.View.empty
                text: guide.model.message
                textFormat: Text.PlainText
                font: Theme.bodyLarge.font
                color: Theme.mutedText
            }
            Loader {
                id: homeLoader
                anchors.fill: parent
                active: guide.model.home !== null
                focus: active
                sourceComponent: LiveHomeView {
                    model: guide.model.home
                }
            }
            Binding {
                when: guide.model.home !== null
                target: guide.model.home
                property: "enabled"
                value: guide.active
            }
            Loader {
                id: gridLoader
                anchors.fill: parent
                active: guide.model.grid !== null
                focus: active
                sourceComponent: LiveEpgGrid {
                    model: guide.model.grid
                    active: guide.active && guide.model.contentFocused
                }
            }
            Loader {
                id: panelLoader
                anchors.fill: parent
                active: guide.model.view === TvEpgGuideModel.View.panel
                focus: active
                sourceComponent: TvLiveChannelsPanel {
                    model: guide.model.panel
                }
            }
        }
    }
}
