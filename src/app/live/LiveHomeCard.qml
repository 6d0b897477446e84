import QtQuick
import QtQuick.Window
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Live

// A programme card of a live home rail: the 16:9 artwork (the programme's
// picture with the logo in the corner, or the channel's colour with its
// logo or initials), the time range and progress of a programme on air,
// the headline and, for one not started, its start time. The card draws
// its own focus ring over the artwork. When the programme changes
// (`artworkKey`), the old artwork fades out over the new one (at once
// under reduced motion). `home` does what keys, taps and secondary clicks
// ask.
TvFocusable {
    id: card
    required property LiveHomeModel home
    required property Gradient scrim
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
    required property string artworkKey
    // Sent when the first card of the last base rail moves down.
    signal toShortcuts()

    readonly property real radius: Theme.radiusLarge > 0 ? Theme.radiusLarge : 16
    readonly property real ringWidth: Theme.focusBorderWidth > 0 ? Theme.focusBorderWidth : 3
    // What the artwork draws, and what it drew last (settled after each
    // change): the old artwork of a fade.
    readonly property var shown: ({ // a plain record of the artwork's values
        key: card.artworkKey, channelImageUrl: card.channelImageUrl,
        programmeImageUrl: card.programmeImageUrl, artworkLayout: card.artworkLayout,
        initials: card.initials, hue: card.hue, timeRange: card.timeRange,
        progress: card.hasProgress ? card.progress : -1
    })
    property var drawn: null // the same record, as last settled
    property Item fading: null
    function settle() {
        card.drawn = card.shown
    }
    function fadeFrom(old) {
        if (card.fading)
            card.fading.destroy()
        card.fading = null
        if (card.home.reducedMotion)
            return
        const component = Qt.createComponent("LiveHomeArtwork.qml")
        card.fading = component.createObject(card, {
            home: card.home, scrim: card.scrim, radius: card.radius, z: 1,
            width: artwork.width, height: artwork.height,
            channelImageUrl: old.channelImageUrl, programmeImageUrl: old.programmeImageUrl,
            artworkLayout: old.artworkLayout, initials: old.initials, hue: old.hue,
            timeRange: old.timeRange, progress: old.progress
        })
        fade.restart()
    }
    onShownChanged: Qt.callLater(card.settle)
    onArtworkKeyChanged: {
        if (card.drawn && card.drawn.key !== card.artworkKey)
            card.fadeFrom(card.drawn)
    }
    Component.onCompleted: card.settle()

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

    LiveHomeArtwork {
        id: artwork
        home: card.home
        scrim: card.scrim
        width: card.width
        height: card.width * 9 / 16
        radius: card.radius
        channelImageUrl: card.channelImageUrl
        programmeImageUrl: card.programmeImageUrl
        artworkLayout: card.artworkLayout
        initials: card.initials
        hue: card.hue
        timeRange: card.timeRange
        progress: card.hasProgress ? card.progress : -1
    }
    // The old artwork over the new one, fading out.
    NumberAnimation {
        id: fade
        target: card.fading
        property: "opacity"
        from: 1
        to: 0
        duration: card.home.fadeMs
        onFinished: {
            if (card.fading)
                card.fading.destroy()
            card.fading = null
        }
    }
    Rectangle {
        objectName: "liveHomeCardRing"
        z: 2
        width: artwork.width
        height: artwork.height
        visible: card.focused
        radius: card.radius
        color: "transparent"
        border.width: card.ringWidth
        border.color: Theme.tvFocusBorderColor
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
        text: card.showSubtitle ? card.subtitle : ""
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
