import QtQuick
import QtQuick.Window
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Live

// A programme card of a live home rail: the 16:9 artwork (the programme's
// picture with the logo in the corner, or the channel's colour with its
// logo or initials), the time range and progress of a programme on air,
// the headline and, for one not started, its start time. The card draws
// its own focus ring over the artwork. `home` does what keys, taps and
// secondary clicks ask.
TvFocusable {
    id: card
    required property LiveHomeModel home
    required property int rail
    required property int index
    required property int count
    required property string headline
    required property string subtitle
    required property bool showSubtitle
    required property string timeRange
    required property real progress
    required property bool hasProgress
    required property string channelImageUrl
    required property string programmeImageUrl
    required property bool artworkLayout
    required property string initials
    required property int hue
    required property string accessibleLabel
    required property string accessibleValue
    required property string cardKey
    // Sent when the first card of the last base rail moves down.
    signal toShortcuts()

    readonly property real radius: Theme.radiusLarge > 0 ? Theme.radiusLarge : 16
    readonly property real ringWidth: Theme.focusBorderWidth > 0 ? Theme.focusBorderWidth : 3
    readonly property real dpr: card.Screen.devicePixelRatio > 0 ? card.Screen.devicePixelRatio : 1

    defaultDecoration: false
    activeFocusOnTab: true
    onSelect: card.home.activateCard(card.rail, card.index)
    onLongPress: card.home.openCardActions(card.rail, card.index)
    Keys.onPressed: (event) => {
        const action = card.home.rowEdgeKey(LiveHomeModel.RowElement.card, card.rail, card.index,
                                            card.count, event.key, card.LayoutMirroring.enabled)
        if (action === LiveHomeModel.EdgeAction.hold) {
            event.accepted = true
        } else if (action === LiveHomeModel.EdgeAction.toShortcuts) {
            card.toShortcuts()
            event.accepted = true
        } else if (action === LiveHomeModel.EdgeAction.toSidebar) {
            card.home.exitToSidebarRequested()
            event.accepted = true
        }
    }
    Accessible.role: Accessible.Button
    Accessible.name: card.accessibleLabel
    Accessible.description: card.accessibleValue

    Item {
        id: artwork
        objectName: "liveHomeArtwork"
        width: card.width
        height: card.width * 9 / 16
        Accessible.ignored: true

        Rectangle {
            id: mask
            anchors.fill: parent
            radius: card.radius
            clip: true
            color: "transparent"

            // The channel's colour, top-left to bottom-right: a vertical
            // gradient turned on the diagonal, cut to the artwork.
            Rectangle {
                readonly property real diagonal: Math.sqrt(artwork.width * artwork.width
                                                           + artwork.height * artwork.height)
                visible: !card.artworkLayout || programmeArt.status !== Image.Ready
                anchors.centerIn: parent
                width: diagonal
                height: diagonal
                rotation: -Math.atan2(artwork.width, artwork.height) * 180 / Math.PI
                gradient: Gradient {
                    GradientStop { position: 0; color: Qt.hsla(card.hue / 360, 0.38, 0.31, 1) }
                    GradientStop { position: 1; color: Qt.hsla(card.hue / 360, 0.38, 0.17, 1) }
                }
            }
            Image {
                id: programmeArt
                objectName: "liveHomeProgrammeArt"
                anchors.fill: parent
                visible: card.artworkLayout && status === Image.Ready
                source: card.artworkLayout ? NetworkImages.source(card.programmeImageUrl) : ""
                sourceSize.width: NetworkImages.decodeWidth(artwork.width, card.dpr, 960)
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
            }
            // The scrim under the bottom row.
            Rectangle {
                anchors.fill: parent
                gradient: Gradient {
                    GradientStop { position: 0; color: "transparent" }
                    GradientStop { position: 0.56; color: "transparent" }
                    GradientStop { position: 0.76; color: Qt.rgba(0, 0, 0, 0.13) }
                    GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.64) }
                }
            }
            // Without artwork: the logo, or the initials, in the middle.
            Item {
                objectName: "liveHomeLogoLayout"
                visible: !card.artworkLayout || programmeArt.status === Image.Error
                anchors.centerIn: parent
                width: parent.width * 0.62
                height: parent.height * 0.52
                Image {
                    id: bigLogo
                    anchors.fill: parent
                    visible: status === Image.Ready
                    source: parent.visible ? NetworkImages.source(card.channelImageUrl) : ""
                    sourceSize.width: NetworkImages.decodeWidth(width, card.dpr, 500)
                    fillMode: Image.PreserveAspectFit
                    asynchronous: true
                }
                Text {
                    objectName: "liveHomeInitials"
                    anchors.fill: parent
                    visible: bigLogo.status !== Image.Ready
                    text: card.initials
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    fontSizeMode: Text.Fit
                    minimumPixelSize: 8
                    font.family: Theme.headlineSmall.font.family
                    font.pixelSize: 24
                    font.weight: Font.DemiBold
                    color: "white"
                }
            }
            // The bottom row: the logo beside the artwork, then the times.
            Item {
                x: 12
                width: parent.width - 24
                height: 26
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 12
                Image {
                    id: cornerLogo
                    visible: card.artworkLayout && programmeArt.status === Image.Ready
                    width: 52
                    height: 26
                    source: visible ? NetworkImages.source(card.channelImageUrl) : ""
                    sourceSize.width: NetworkImages.decodeWidth(52, card.dpr, 500)
                    fillMode: Image.PreserveAspectFit
                    horizontalAlignment: Image.AlignLeft
                    verticalAlignment: Image.AlignBottom
                    asynchronous: true
                }
                Text {
                    objectName: "liveHomeTimeRange"
                    visible: card.timeRange.length > 0
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    width: parent.width - (cornerLogo.visible ? 60 : 0)
                    height: parent.height
                    text: card.timeRange
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignRight
                    verticalAlignment: Text.AlignBottom
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 8
                    font.family: TabularFont.family
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: "white"
                    style: Text.Raised
                    styleColor: Qt.rgba(0, 0, 0, 0.6)
                }
            }
            // The progress of a programme on air.
            Rectangle {
                objectName: "liveHomeProgress"
                visible: card.hasProgress
                x: 12
                width: parent.width - 24
                height: 3
                radius: 4
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 4
                color: Qt.rgba(1, 1, 1, 0.38)
                Rectangle {
                    width: parent.width * Math.max(0, Math.min(1, card.progress))
                    height: parent.height
                    radius: 4
                    color: "white"
                }
            }
        }
        Rectangle {
            objectName: "liveHomeCardRing"
            anchors.fill: parent
            visible: card.focused
            radius: card.radius
            color: "transparent"
            border.width: card.ringWidth
            border.color: Theme.tvFocusBorderColor
        }
    }
    Text {
        id: headlineText
        objectName: "liveHomeHeadline"
        y: artwork.height + 8
        width: card.width
        text: card.headline
        textFormat: Text.PlainText
        maximumLineCount: 2
        wrapMode: Text.Wrap
        elide: Text.ElideRight
        lineHeight: 1.2
        font.family: Theme.titleSmall.font.family
        font.pixelSize: 15 * Theme.textScale
        font.weight: Font.DemiBold
        color: Theme.onSurface
        Accessible.ignored: true
    }
    Text {
        objectName: "liveHomeSubtitle"
        visible: card.showSubtitle
        y: headlineText.y + headlineText.height + 4
        width: card.width
        text: card.subtitle
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        lineHeight: 1.25
        font.family: TabularFont.family
        font.pixelSize: 13 * Theme.textScale
        color: Theme.mutedText
        Accessible.ignored: true
    }
}
