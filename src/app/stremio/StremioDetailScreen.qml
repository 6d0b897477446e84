pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Stremio

// "/stremio-detail/:type/:id": a title only the add-ons know. A bar with the
// back button (focused first), then the poster beside the title, its facts
// and genres, the description, the streams as chips (debrid and other inert
// chips cannot be focused), a film's download button and the videos. Tab
// and the arrow keys walk the controls, the focused one kept in view;
// Escape and Back leave.
Page {
    id: page
    objectName: "stremioDetailScreen"
    // The router's entry: a map of the route's fields (RouterModel), so a var.
    property var entry: ({})
    property RouterModel router
    readonly property AppContent app: StartupGate.content as AppContent
    // The entry's route arguments (a map whose keys differ by route), so a var.
    readonly property var args: page.entry.args ? page.entry.args : ({})
    property StremioDetailScreenModel model: StremioDetailScreenModel {
        content: page.app
        type: page.args.type !== undefined ? String(page.args.type) : ""
        itemId: page.args.id !== undefined ? String(page.args.id) : ""
        addon: page.args.addon ? String(page.args.addon) : ""
    }
    readonly property bool tv: page.model.tv
    readonly property bool narrow: page.width < 600
    readonly property real sidePadding: page.tv ? 48 : (page.narrow ? 16 : 32)
    readonly property real posterWidth: page.tv ? 200 : (page.narrow ? 110 : 160)
    focus: true
    background: Rectangle { color: Theme.scaffoldBackground }

    Keys.onEscapePressed: page.model.leave()
    Keys.onBackPressed: page.model.leave()
    Component.onCompleted: Qt.callLater(() => back.forceActiveFocus(Qt.TabFocusReason))

    TvDetailBackFallback { router: page.router }

    header: Rectangle {
        implicitHeight: 56
        color: Theme.surface
        OmbrixIconButton {
            id: back
            objectName: "stremioDetailBack"
            anchors.left: parent.left
            anchors.leftMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            glyph: Glyphs.arrowLeft
            glyphMirrored: true
            label: AppLocalizations.goBack
            foreground: Theme.onSurface
            onClicked: page.model.leave()
        }
    }

    OmbrixCircularProgress {
        objectName: "stremioDetailLoading"
        anchors.centerIn: parent
        visible: page.model.metaState === StremioDetailView.MetaState.loading
    }
    Text {
        objectName: "stremioDetailFailed"
        anchors.centerIn: parent
        visible: page.model.metaState === StremioDetailView.MetaState.failed
        text: AppLocalizations.stremioAddonLoadError
        textFormat: Text.PlainText
        color: Theme.mutedText
        font: Theme.bodyLarge.font
    }

    Flickable {
        id: scroller
        objectName: "stremioDetailScroller"
        anchors.fill: parent
        visible: page.model.metaState === StremioDetailView.MetaState.content
        contentWidth: width
        contentHeight: body.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        // Keeps the focused control in view.
        function reveal(item: Item) {
            if (!item || !scroller.contentItem)
                return
            const top = item.mapToItem(scroller.contentItem, 0, 0).y
            const bottom = top + item.height
            if (top < scroller.contentY + 16)
                scroller.contentY = Math.max(0, top - 16)
            else if (bottom > scroller.contentY + scroller.height - 16)
                scroller.contentY = Math.min(scroller.contentHeight - scroller.height,
                                             bottom - scroller.height + 16)
        }
        Connections {
            target: page.Window.window
            function onActiveFocusItemChanged() {
                const item = page.Window.activeFocusItem
                for (let p = item; p; p = p.parent) {
                    if (p === body) {
                        scroller.reveal(item)
                        return
                    }
                }
            }
        }

        Column {
            id: body
            x: page.sidePadding
            y: 24
            width: scroller.width - 2 * page.sidePadding
            spacing: 20

            // The poster beside the title, its facts and genres.
            Row {
                id: headerRow
                width: body.width
                spacing: 20
                Rectangle {
                    objectName: "stremioDetailPoster"
                    visible: page.model.posterUrl.length > 0
                    width: page.posterWidth
                    height: page.posterWidth * 3 / 2
                    radius: 12
                    color: Theme.card
                    clip: true
                    Image {
                        id: poster
                        anchors.fill: parent
                        source: page.model.posterUrl.length > 0 ? NetworkImages.source(page.model.posterUrl) : ""
                        sourceSize.width: Math.round(page.posterWidth * Screen.devicePixelRatio)
                        fillMode: Image.PreserveAspectCrop
                        asynchronous: true
                    }
                    OmbrixIcon {
                        anchors.centerIn: parent
                        visible: poster.status === Image.Error
                        glyph: Glyphs.imageOff
                        size: 28
                        color: Theme.mutedText
                    }
                }
                Column {
                    width: headerRow.width - (page.model.posterUrl.length > 0 ? page.posterWidth + headerRow.spacing : 0)
                    spacing: 8
                    Text {
                        objectName: "stremioDetailTitle"
                        width: parent.width
                        text: page.model.title
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: page.narrow ? Theme.headlineSmall.font : Theme.headlineMedium.font
                        color: Theme.text
                    }
                    Text {
                        objectName: "stremioDetailFacts"
                        width: parent.width
                        visible: page.model.factsLine.length > 0
                        text: page.model.factsLine
                        textFormat: Text.PlainText
                        font: Theme.bodySmall.font
                        color: Theme.mutedText
                    }
                    Flow {
                        objectName: "stremioDetailGenres"
                        width: parent.width
                        visible: page.model.genres.length > 0
                        spacing: 6
                        Repeater {
                            model: page.model.genres
                            delegate: Rectangle {
                                id: genreChip
                                required property string modelData
                                width: genreText.implicitWidth + 16
                                height: genreText.implicitHeight + 6
                                radius: height / 2
                                color: Theme.surfaceContainerHigh
                                Text {
                                    id: genreText
                                    anchors.centerIn: parent
                                    text: genreChip.modelData
                                    textFormat: Text.PlainText
                                    font: Theme.labelSmall.font
                                    color: Theme.onSurfaceVariant
                                }
                            }
                        }
                    }
                }
            }

            Text {
                objectName: "stremioDetailDescription"
                width: body.width
                visible: page.model.description.length > 0
                text: page.model.description
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.bodyMedium.font
                color: Theme.text
            }

            // The streams.
            Column {
                width: body.width
                spacing: 10
                OmbrixCircularProgress {
                    visible: page.model.streamsState === StremioDetailView.StreamsState.loading
                    width: 24
                    height: 24
                }
                Text {
                    objectName: "stremioDetailStreamsMessage"
                    width: parent.width
                    visible: page.model.streamsState === StremioDetailView.StreamsState.failed
                             || page.model.streamsState === StremioDetailView.StreamsState.empty
                    text: page.model.streamsState === StremioDetailView.StreamsState.failed
                          ? AppLocalizations.stremioAddonLoadError : AppLocalizations.stremioNoAddons
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Theme.bodyMedium.font
                    color: Theme.mutedText
                }
                Text {
                    visible: page.model.streamsState === StremioDetailView.StreamsState.list
                    text: AppLocalizations.stremioVersion
                    textFormat: Text.PlainText
                    font: Theme.labelMedium.font
                    color: Theme.mutedText
                }
                Flow {
                    objectName: "stremioDetailStreams"
                    width: parent.width
                    visible: page.model.streamsState === StremioDetailView.StreamsState.list
                    spacing: 8
                    Repeater {
                        model: page.model.streams
                        delegate: OmbrixOutlinedButton {
                            id: chip
                            required property int index
                            required property string chipLabel
                            required property bool chipPlayable
                            objectName: "stremioStreamChip-" + chip.index
                            width: Math.min(implicitWidth, body.width)
                            glyph: Glyphs.play
                            glyphSize: 16
                            text: chip.chipLabel
                            // Inert chips (debrid, other schemes) take no focus.
                            enabled: chip.chipPlayable
                            onClicked: page.model.play(chip.index)
                        }
                    }
                }
                OmbrixTextButton {
                    objectName: "stremioDetailDownload"
                    visible: page.model.downloadAction !== StremioDetailView.DownloadAction.none
                    enabled: page.model.downloadAction !== StremioDetailView.DownloadAction.completed
                    glyph: page.model.downloadAction === StremioDetailView.DownloadAction.completed ? Glyphs.circleCheck
                         : page.model.downloadAction === StremioDetailView.DownloadAction.cancel ? Glyphs.x
                         : Glyphs.download
                    text: page.model.downloadAction === StremioDetailView.DownloadAction.cancel
                          ? AppLocalizations.cancel : AppLocalizations.download
                    onClicked: page.model.pressDownload()
                }
            }

            // The videos: episodes of a series, titles of a collection.
            Column {
                width: body.width
                visible: page.model.videos.count > 0
                spacing: 8
                Text {
                    text: AppLocalizations.episodes
                    textFormat: Text.PlainText
                    font: Theme.titleMedium.font
                    color: Theme.text
                }
                Repeater {
                    model: page.model.videos
                    delegate: FocusScope {
                        id: videoRow
                        required property int index
                        required property string videoTitle
                        required property string videoOverview
                        required property string videoThumbnail
                        required property bool videoOpens
                        objectName: "stremioVideoRow-" + videoRow.index
                        width: body.width
                        height: Math.max(videoRow.videoThumbnail.length > 0 ? videoRow.thumbWidth * 3 / 2 : 0,
                                         texts.implicitHeight) + 20
                        activeFocusOnTab: videoRow.videoOpens
                        readonly property real thumbWidth: page.narrow ? 48 : 60
                        Keys.onReturnPressed: page.model.openVideo(videoRow.index)
                        Keys.onEnterPressed: page.model.openVideo(videoRow.index)
                        Keys.onSpacePressed: page.model.openVideo(videoRow.index)

                        Rectangle {
                            anchors.fill: parent
                            radius: 10
                            color: rowArea.containsMouse && videoRow.videoOpens ? Theme.surfaceContainerHigh : "transparent"
                        }
                        FocusRing {
                            visible: videoRow.activeFocus
                            cornerRadius: 10
                        }
                        Rectangle {
                            id: thumb
                            x: 8
                            anchors.verticalCenter: parent.verticalCenter
                            visible: videoRow.videoThumbnail.length > 0
                            width: videoRow.thumbWidth
                            height: videoRow.thumbWidth * 3 / 2
                            radius: 6
                            color: Theme.card
                            clip: true
                            Image {
                                id: thumbImage
                                anchors.fill: parent
                                source: videoRow.videoThumbnail.length > 0 ? NetworkImages.source(videoRow.videoThumbnail) : ""
                                sourceSize.width: Math.round(videoRow.thumbWidth * Screen.devicePixelRatio)
                                fillMode: Image.PreserveAspectCrop
                                asynchronous: true
                            }
                            OmbrixIcon {
                                anchors.centerIn: parent
                                visible: thumbImage.status === Image.Error
                                glyph: Glyphs.imageOff
                                size: 18
                                color: Theme.mutedText
                            }
                        }
                        Column {
                            id: texts
                            anchors.left: thumb.visible ? thumb.right : parent.left
                            anchors.leftMargin: 12
                            anchors.right: chevron.left
                            anchors.rightMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 2
                            Text {
                                width: parent.width
                                text: videoRow.videoTitle
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                                font: Theme.bodyLarge.font
                                color: Theme.text
                            }
                            Text {
                                width: parent.width
                                visible: videoRow.videoOverview.length > 0
                                text: videoRow.videoOverview
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                maximumLineCount: 3
                                elide: Text.ElideRight
                                font: Theme.bodySmall.font
                                color: Theme.mutedText
                            }
                        }
                        OmbrixIcon {
                            id: chevron
                            anchors.right: parent.right
                            anchors.rightMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            glyph: Glyphs.chevronRight
                            mirrored: Qt.application.layoutDirection === Qt.RightToLeft
                            size: 20
                            color: videoRow.videoOpens ? Theme.mutedText : Theme.surfaceContainerHigh
                        }
                        MouseArea {
                            id: rowArea
                            anchors.fill: parent
                            enabled: videoRow.videoOpens
                            hoverEnabled: true
                            cursorShape: videoRow.videoOpens ? Qt.PointingHandCursor : Qt.ArrowCursor
                            onClicked: page.model.openVideo(videoRow.index)
                        }
                    }
                }
            }
        }
    }

    // The film's downloadable streams: the kit's picker in a sheet. Escape
    // or a tap outside dismisses it.
    OmbrixBottomSheet {
        id: streamSheet
        readonly property bool wanted: page.model.sheetOpen
        showDragHandle: true
        scrollControlled: true
        topRadius: 20
        onWantedChanged: streamSheet.wanted ? Qt.callLater(streamSheet.open) : streamSheet.close()
        onOpened: {
            streamSheet.y = Qt.binding(() => streamSheet.restY)
            sheetPicker.settleFocus()
        }
        onClosed: page.model.dismissSheet()

        Item {
            objectName: "stremioDetailSheet"
            implicitHeight: sheetPicker.implicitHeight + 32
            StremioStreamPicker {
                id: sheetPicker
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                anchors.bottomMargin: 16
                focus: true
                availableHeight: streamSheet.available
                picker: page.model.picker
            }
        }
    }
}
