pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Details

// The rows under a film's or series' page, in order: videos, cast, the
// collection and similar titles. A row shows only with content (the
// collection and similar rows hold a placeholder while they load) and
// fades and slides into place the first time it does.
Column {
    id: root
    required property DetailSectionsModel sections
    readonly property bool tv: FocusToolkit.tv
    readonly property real windowWidth: root.Window.window ? root.Window.window.width : root.width
    readonly property real cardWidth: Responsive.cardWidth(root.windowWidth)
    readonly property real posterRowHeight: Responsive.contentRowHeight(root.windowWidth, 1, Theme.textScale)
    signal focusUp()

    Connections {
        target: root.sections
        function onFocusUpRequested() { root.focusUp() }
    }

    // Videos.
    RelatedRow {
        objectName: "detailVideosRow"
        title: AppLocalizations.videos
        shown: root.sections.videos.length > 0
        rowHeight: 140
        HorizontalScrollView {
            width: root.width
            height: 140
            spacing: 12
            leftMargin: 16
            rightMargin: 16
            model: root.sections.videos
            delegate: FocusScope {
                id: video
                required property var modelData  // a video map of the sections model
                required property int index
                objectName: "detailVideo-" + index
                width: 220
                height: 140
                activeFocusOnTab: true
                scale: video.activeFocus && !root.tv ? 1.05 : 1
                Behavior on scale { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
                Keys.onReturnPressed: root.sections.openVideo(video.index, false)
                Keys.onEnterPressed: root.sections.openVideo(video.index, false)
                Keys.onSelectPressed: root.sections.openVideo(video.index, false)
                Keys.onUpPressed: event => { event.accepted = root.tv; root.sections.focusUp() }
                Rectangle {
                    id: thumb
                    width: parent.width
                    height: parent.height - name.height - 6
                    radius: 8
                    clip: true
                    color: Theme.surfaceContainerHighest
                    border.color: Theme.primary
                    border.width: video.activeFocus && root.tv ? 2.5 : 0
                    // Without a picture (or while it loads): the outlined play circle.
                    OmbrixIcon {
                        objectName: "detailVideoPlaceholder"
                        anchors.centerIn: parent
                        visible: image.status !== Image.Ready
                        glyph: Glyphs.circlePlay
                        size: 36
                        color: Theme.onSurfaceVariant
                    }
                    Image {
                        id: image
                        anchors.fill: parent
                        visible: status === Image.Ready
                        source: video.modelData.thumbnail.length > 0 ? NetworkImages.source(video.modelData.thumbnail) : ""
                        sourceSize.width: 320
                        fillMode: Image.PreserveAspectCrop
                        asynchronous: true
                    }
                    Rectangle {
                        anchors.centerIn: parent
                        width: 44
                        height: 44
                        radius: 22
                        color: Qt.rgba(0, 0, 0, 0.6)
                        OmbrixIcon { anchors.centerIn: parent; glyph: Glyphs.play; size: 28; color: "white" }
                    }
                    Rectangle {
                        visible: video.modelData.type.length > 0
                        anchors.top: parent.top
                        anchors.right: parent.right
                        anchors.margins: 6
                        width: badge.implicitWidth + 12
                        height: badge.implicitHeight + 4
                        radius: 4
                        color: Qt.rgba(0, 0, 0, 0.7)
                        Text {
                            id: badge
                            anchors.centerIn: parent
                            text: video.modelData.type
                            textFormat: Text.PlainText
                            font.pixelSize: 10
                            font.weight: Font.DemiBold
                            color: "white"
                        }
                    }
                }
                Text {
                    id: name
                    anchors.bottom: parent.bottom
                    width: parent.width
                    text: video.modelData.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.family: Theme.bodySmall.font.family
                    font.pointSize: Theme.bodySmall.font.pointSize
                    font.weight: Font.DemiBold
                    color: Theme.onSurface
                }
                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.LeftButton | Qt.RightButton
                    cursorShape: Qt.PointingHandCursor
                    onClicked: mouse => root.sections.openVideo(video.index, mouse.button === Qt.RightButton)
                }
            }
        }
    }

    // Cast.
    RelatedRow {
        objectName: "detailCastRow"
        title: AppLocalizations.castAndCrew
        shown: root.sections.cast.length > 0
        rowHeight: 160
        HorizontalScrollView {
            width: root.width
            height: 160
            spacing: 12
            leftMargin: 16
            rightMargin: 16
            model: root.sections.cast
            delegate: FocusScope {
                id: member
                required property var modelData  // a cast map of the sections model
                required property int index
                objectName: "detailCast-" + index
                width: 80
                height: 160
                activeFocusOnTab: true
                Keys.onReturnPressed: root.sections.openCastMember(member.index)
                Keys.onEnterPressed: root.sections.openCastMember(member.index)
                Keys.onSelectPressed: root.sections.openCastMember(member.index)
                Keys.onUpPressed: event => {
                    event.accepted = root.tv
                    root.sections.focusUp()
                }
                Column {
                    width: parent.width
                    spacing: 8
                    Rectangle {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 72
                        height: 72
                        radius: 36
                        clip: true
                        color: Theme.surfaceContainerHighest
                        border.color: Theme.primary
                        border.width: member.activeFocus && root.tv ? 3 : 0
                        scale: member.activeFocus && !root.tv ? 1.1 : 1
                        Behavior on scale { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
                        OmbrixIcon {
                            anchors.centerIn: parent
                            visible: member.modelData.image.length === 0
                            glyph: Glyphs.userRound
                            size: 32
                            color: Theme.onSurfaceVariant
                        }
                        RoundNetworkImage {
                            anchors.fill: parent
                            anchors.margins: parent.border.width
                            visible: member.modelData.image.length > 0
                            address: member.modelData.image
                            decodeWidth: 144
                        }
                    }
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: member.modelData.name
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        font.family: Theme.bodySmall.font.family
                        font.pointSize: Theme.bodySmall.font.pointSize
                        font.weight: Font.DemiBold
                        color: Theme.onSurface
                    }
                    Text {
                        width: parent.width
                        visible: member.modelData.subtitle.length > 0
                        horizontalAlignment: Text.AlignHCenter
                        text: member.modelData.subtitle
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.family: Theme.labelSmall.font.family
                        font.pointSize: Theme.labelSmall.font.pointSize
                        font.weight: member.modelData.director ? Font.DemiBold : Font.Normal
                        color: member.modelData.director ? Theme.primary : Theme.onSurfaceVariant
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.sections.openCastMember(member.index)
                }
            }
        }
    }

    SkeletonCategoryRow {
        visible: root.sections.collectionLoading
        width: root.width
        shimmer: true
    }
    RelatedRow {
        objectName: "detailCollectionRow"
        title: root.sections.collectionTitle
        shown: root.sections.collectionShown
        rowHeight: root.posterRowHeight
        PosterRow { cards: root.sections.collectionCards }
    }

    SkeletonCategoryRow {
        visible: root.sections.similarLoading
        width: root.width
        shimmer: true
    }
    RelatedRow {
        objectName: "detailSimilarRow"
        title: AppLocalizations.similarContent
        shown: root.sections.similarShown
        rowHeight: root.posterRowHeight
        PosterRow { cards: root.sections.similarCards }
    }

    // A titled row: the title (16 at the sides, 24 above, 8 below) over
    // the row, fading and sliding in over 400 ms when it first shows.
    component RelatedRow: Column {
        id: related
        property string title
        property bool shown: false
        property real rowHeight: 0
        default property alias rowContent: holder.data
        visible: related.shown
        width: root.width
        transform: Translate { id: shift; y: 0 }
        onShownChanged: if (related.shown && !StartupGate.reducedMotion) appear.restart()
        ParallelAnimation {
            id: appear
            NumberAnimation { target: related; property: "opacity"; from: 0; to: 1; duration: 400; easing.type: Easing.OutCubic }
            NumberAnimation { target: shift; property: "y"; from: 16; to: 0; duration: 400; easing.type: Easing.OutCubic }
        }
        Text {
            x: 16
            width: related.width - 32
            topPadding: 24
            bottomPadding: 8
            text: related.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.family: Theme.titleMedium.font.family
            font.pointSize: Theme.titleMedium.font.pointSize
            font.weight: Font.Bold
            color: Theme.onSurface
            Accessible.role: Accessible.Heading
        }
        Item {
            id: holder
            width: related.width
            height: related.rowHeight
        }
    }

    component PosterRow: FixedWidthCardList {
        id: posterRow
        required property ChannelCardsModel cards
        width: root.width
        height: root.posterRowHeight
        cardWidth: root.cardWidth
        horizontalPadding: 16
        model: posterRow.cards
        delegate: ChannelCard {
            objectName: "relatedCard-" + index
            cards: posterRow.cards
            width: root.cardWidth
            focus: ListView.isCurrentItem
            onActiveFocusChanged: if (activeFocus) posterRow.currentIndex = index
        }
    }
}
