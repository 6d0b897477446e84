import QtQuick
import Ombrix.Domain

// The live player's channel overlays, in one layer slot: the channel list
// overlay against the start edge, the channel row along the bottom and the
// typed channel number near the top-right corner. A click outside the open
// list or row closes it. Each opening builds its overlay afresh; closing
// gives the keys back to the player (`closed`).
Item {
    id: host
    required property PlayerChannelOverlays overlays
    property bool reducedMotion: false
    signal closed()

    readonly property bool anyOpen: (host.overlays?.channelListShown ?? false) || (host.overlays?.channelRowShown ?? false)
    onAnyOpenChanged: if (!host.anyOpen) host.closed()

    MouseArea {
        objectName: "playerChannelOverlayOutside"
        anchors.fill: parent
        enabled: host.anyOpen
        visible: host.anyOpen
        acceptedButtons: Qt.LeftButton | Qt.BackButton
        onClicked: {
            if (host.overlays.channelRowShown)
                host.overlays.closeSwipeChannelRow()
            else if (host.overlays.channelListShown)
                host.overlays.toggleChannelList()
        }
    }
    Loader {
        objectName: "liveChannelListLoader"
        active: host.overlays?.channelListShown ?? false
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: Qt.application.layoutDirection === Qt.RightToLeft ? undefined : parent.left
        anchors.right: Qt.application.layoutDirection === Qt.RightToLeft ? parent.right : undefined
        sourceComponent: LiveTvChannelList {
            objectName: "liveChannelList"
            list: host.overlays.channelList
        }
    }
    Loader {
        objectName: "playerChannelRowLoader"
        active: host.overlays?.channelRowShown ?? false
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 12
        height: item ? item.height : 0
        sourceComponent: PlayerChannelRow {
            objectName: "playerChannelRow"
            row: host.overlays.channelRow
            reducedMotion: host.reducedMotion
        }
    }
    PlayerNumberPadBox {
        objectName: "playerNumberPad"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 48
        visible: (host.overlays?.numberPadDigits.length ?? 0) > 0
        digits: host.overlays?.numberPadDigits ?? ""
    }
}
