pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Live

// The catch-up browser on its model: the category pills (54 high), the
// selected category's name and its channels with an archive; a row opens
// the channel's programme sheet. A horizontal fling of 300 px/s or more on
// the list changes the category; in TV mode the previous and next keys do,
// from any focused row (taken also at either end).
FocusScope {
    id: root
    objectName: "catchupChannelsView"
    required property CatchupChannelsModel model

    Keys.onPressed: (event) => {
        event.accepted = root.model.categoryKey(event.key, Qt.application.layoutDirection === Qt.RightToLeft);
    }

    SkeletonCatalogueList {
        visible: root.model.status === CatchupChannelsModel.Status.loading
        anchors.fill: parent
    }
    ErrorState {
        objectName: "catchupChannelsError"
        visible: root.model.status === CatchupChannelsModel.Status.failed
        anchors.fill: parent
        message: AppLocalizations.failedToLoadCatchup
        hasRetry: true
        onRetry: root.model.retry()
    }
    EmptyState {
        objectName: "catchupChannelsEmpty"
        visible: root.model.status === CatchupChannelsModel.Status.empty
                 || (root.model.status === CatchupChannelsModel.Status.ready && root.model.feedStatus === CatchupChannelsModel.Status.empty)
        anchors.fill: parent
        glyph: Glyphs.rotateCcw
        title: AppLocalizations.noCatchupChannels
        message: AppLocalizations.noCatchupChannelsSubtitle
    }

    Item {
        id: page
        visible: root.model.status === CatchupChannelsModel.Status.ready
        anchors.fill: parent

        HorizontalScrollView {
            id: pills
            objectName: "catchupCategoryPills"
            x: Responsive.horizontalPadding(root.width)
            width: root.width - 2 * x
            height: 54
            spacing: 8
            model: root.model.categoryNames
            currentIndex: root.model.selectedIndex
            onCurrentIndexChanged: pills.positionViewAtIndex(pills.currentIndex, ListView.Center)
            delegate: OmbrixChoicePill {
                required property string modelData
                required property int index
                objectName: "catchupCategory_" + index
                anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                text: modelData
                selected: index === root.model.selectedIndex
                focusPolicy: Qt.StrongFocus
                onSelectionRequested: root.model.selectCategory(index)
            }
        }
        Text {
            id: heading
            objectName: "catchupCategoryName"
            x: pills.x
            y: pills.height + 4
            width: pills.width
            // At the layout's start whatever the name's own direction (a
            // panel's Latin category name on an Arabic page).
            horizontalAlignment: Text.AlignLeft
            text: root.model.selectedName
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: Theme.titleLarge.font
            color: Theme.onSurface
        }
        ErrorState {
            visible: root.model.feedStatus === CatchupChannelsModel.Status.failed
            y: heading.y + heading.height + 8
            width: root.width
            height: root.height - y
            message: AppLocalizations.failedToLoadCatchup
            hasRetry: true
            onRetry: root.model.retryFeed()
        }
        // Below the rows, while more channels remain: the spinner.
        ItemViewEdge {
            id: listFooter
            content: Item {
                width: list.width
                height: root.model.hasMore ? 56 : 0
                OmbrixCircularProgress {
                    objectName: "catchupChannelsMore"
                    visible: root.model.hasMore
                    anchors.centerIn: parent
                    width: 28
                    height: 28
                }
            }
        }
        ListView {
            id: list
            objectName: "catchupChannelRows"
            visible: root.model.feedStatus === CatchupChannelsModel.Status.ready
            y: heading.y + heading.height + 8
            width: root.width
            height: root.height - y
            clip: true
            focus: true
            keyNavigationEnabled: true
            cacheBuffer: 1200
            model: root.model.channels
            onMovementEnded: root.model.scrollEnded(list.contentHeight - list.height, list.contentY)
            DragHandler {
                target: null
                xAxis.enabled: true
                yAxis.enabled: false
                onActiveChanged: if (!active) root.model.fling(centroid.velocity.x)
            }
            footer: listFooter.component
            delegate: FocusScope {
                id: row
                required property var modelData  // a channel row map of the model
                required property int index
                objectName: "catchupChannel_" + index
                width: list.width
                height: 74
                activeFocusOnTab: true
                Accessible.role: Accessible.Button
                Accessible.name: row.modelData.accessibleLabel
                onActiveFocusChanged: if (activeFocus) list.positionViewAtIndex(row.index, ListView.Contain)
                Keys.onPressed: (event) => {
                    const name = FocusToolkit.logicalKey(event.key);
                    if (name === "Enter" || name === "Select") {
                        root.model.openChannel(row.index);
                        event.accepted = true;
                    }
                }
                Rectangle {
                    anchors.fill: parent
                    anchors.leftMargin: pills.x
                    anchors.rightMargin: pills.x
                    anchors.topMargin: 4
                    anchors.bottomMargin: 4
                    radius: 12
                    color: Theme.surfaceContainer
                    border.width: row.activeFocus ? 2 : 1
                    border.color: row.activeFocus ? Theme.primary : Theme.outlineVariant
                    Row {
                        anchors.fill: parent
                        anchors.margins: 6
                        spacing: 12
                        Rectangle {
                            width: 58
                            height: 58
                            radius: 10
                            color: Theme.surfaceContainerHigh
                            clip: true
                            Image {
                                id: logo
                                anchors.fill: parent
                                source: row.modelData.imageUrl.length > 0 ? NetworkImages.source(row.modelData.imageUrl) : ""
                                sourceSize.width: 116
                                fillMode: Image.PreserveAspectFit
                                asynchronous: true
                            }
                            OmbrixIcon {
                                visible: logo.status !== Image.Ready
                                anchors.centerIn: parent
                                glyph: Glyphs.rotateCcw
                                color: Theme.onSurfaceVariant
                                opacity: 0.4
                            }
                        }
                        Text {
                            width: parent.width - 58 - 36 - 36
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.modelData.title
                            textFormat: Text.PlainText
                            maximumLineCount: 2
                            wrapMode: Text.Wrap
                            elide: Text.ElideRight
                            color: Theme.onSurface
                        }
                        OmbrixIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            glyph: Glyphs.rotateCcw
                            color: row.activeFocus ? Theme.primary : Theme.onSurfaceVariant
                        }
                    }
                }
                TapHandler {
                    onTapped: root.model.openChannel(row.index)
                }
            }
        }
    }
}
