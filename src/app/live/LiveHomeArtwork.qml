import QtQuick
import QtQuick.Window
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Live

// The 16:9 artwork of a programme card, cut to the card's radius: the
// programme's picture over the channel's colour with the channel's logo in
// the bottom row, or (no picture, or one that failed) the channel's logo or
// initials in the middle; the time range and the progress of a programme
// on air. Images exist only for an address; the card stacks a second one
// while a new programme fades in.
Item {
    id: art
    required property LiveHomeModel home
    // The scrim under the bottom row, shared by the cards.
    required property Gradient scrim
    property real radius: 16
    property string channelImageUrl
    property string programmeImageUrl
    property bool artworkLayout: false
    property string initials
    property int hue: 0
    property string timeRange
    // 0 … 1; negative: none.
    property real progress: -1

    readonly property bool logoLayout: !art.artworkLayout || picture.status === RoundNetworkImage.Error
    readonly property bool hasChannelImage: art.channelImageUrl.length > 0
    // The initials stand in for a missing (or failed) logo.
    readonly property bool initialsShown: art.logoLayout
                                          && (!bigLogo.item || bigLogo.item.status !== Image.Ready)
    // The times' room in the bottom row, beside the logo.
    readonly property real timeRoom: art.width - 24
                                     - (cornerLogo.item && cornerLogo.item.status !== Image.Error ? 60 : 0)
    objectName: "liveHomeArtwork"

    // The channel's colour, top-left to bottom-right, under the picture.
    RoundNetworkImage {
        id: picture
        objectName: "liveHomeProgrammeArt"
        anchors.fill: parent
        radius: art.radius
        address: art.artworkLayout ? art.programmeImageUrl : ""
        fill: Qt.hsla(art.hue / 360, 0.38, 0.31, 1)
        fillEnd: Qt.hsla(art.hue / 360, 0.38, 0.17, 1)
    }
    Rectangle {
        anchors.fill: parent
        radius: art.radius
        gradient: art.scrim
    }
    // Without a picture: the logo, or the initials, in the middle.
    Loader {
        id: bigLogo
        objectName: "liveHomeLogoLayout"
        active: art.logoLayout && art.hasChannelImage
        anchors.centerIn: parent
        width: parent.width * 0.62
        height: parent.height * 0.52
        sourceComponent: Image {
            source: NetworkImages.source(art.channelImageUrl)
            sourceSize.width: NetworkImages.decodeWidth(width, Screen.devicePixelRatio, 500)
            fillMode: Image.PreserveAspectFit
            asynchronous: true
            cache: false
        }
    }
    Text {
        id: initialsText
        objectName: "liveHomeInitials"
        visible: art.initialsShown
        anchors.centerIn: parent
        text: art.initialsShown ? art.initials : ""
        textFormat: Text.PlainText
        font.family: Theme.headlineSmall.font.family
        font.weight: Font.DemiBold
        // At most 24 px, scaled down to fit the logo's box.
        font.pixelSize: art.initialsShown ? art.home.fitPixelSize(art.initials, Theme.headlineSmall.font.family, Font.DemiBold,
                                                      24, 8, art.width * 0.62, art.height * 0.52)
                              : 24
        color: "white"
        Accessible.ignored: true
    }
    // The bottom row: the logo beside the picture, then the times.
    Loader {
        id: cornerLogo
        active: !art.logoLayout && picture.status === RoundNetworkImage.Ready && art.hasChannelImage
        x: 12
        y: parent.height - 12 - 26
        width: 52
        height: 26
        sourceComponent: Image {
            source: NetworkImages.source(art.channelImageUrl)
            sourceSize.width: NetworkImages.decodeWidth(52, Screen.devicePixelRatio, 500)
            fillMode: Image.PreserveAspectFit
            horizontalAlignment: Image.AlignLeft
            verticalAlignment: Image.AlignBottom
            asynchronous: true
            cache: false
        }
    }
    Text {
        objectName: "liveHomeTimeRange"
        visible: art.timeRange.length > 0
        x: parent.width - 12 - width
        y: parent.height - 12 - height
        width: art.timeRoom
        height: 26
        text: art.timeRange
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignRight
        verticalAlignment: Text.AlignBottom
        font.family: TabularFont.family
        font.weight: Font.DemiBold
        // At most 12 px, scaled down to fit beside the logo.
        font.pixelSize: visible ? art.home.fitPixelSize(art.timeRange, TabularFont.family, Font.DemiBold, 12, 8,
                                                        art.timeRoom, 0)
                                : 12
        color: "white"
        style: Text.Raised
        styleColor: Qt.rgba(0, 0, 0, 0.6)
        Accessible.ignored: true
    }
    // The progress of a programme on air.
    Rectangle {
        objectName: "liveHomeProgress"
        visible: art.progress >= 0
        x: 12
        y: parent.height - 4 - height
        width: parent.width - 24
        height: 3
        radius: 4
        color: Qt.rgba(1, 1, 1, 0.38)
        Rectangle {
            width: parent.width * Math.max(0, Math.min(1, art.progress))
            height: parent.height
            radius: 4
            color: "white"
        }
    }
}
