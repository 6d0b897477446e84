pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Details

// A series' episodes on the desktop title page: the season header (title,
// picker, count) above one row of cards that opens at its target card.
// The strip takes the focus: the arrows step a card along the text
// direction, Enter plays the card at its start, the context-menu key or
// Shift+F10 opens that card's actions; a mouse drags it.
Column {
    id: root
    property EpisodeStripModel strip: null
    readonly property bool ready: root.strip !== null && root.strip.status === EpisodeStripView.Status.ready
    readonly property alias list: cards
    spacing: 0

    Row {
        id: header
        objectName: "episodeStripHeader"
        visible: root.ready
        // The column's width, so a mirrored layout starts it at the right.
        width: root.width
        leftPadding: 16
        rightPadding: 16
        topPadding: 12
        bottomPadding: 12
        spacing: 12
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.strip?.seasonTitle ?? ""
            textFormat: Text.PlainText
            font.family: Theme.titleLarge.font.family
            font.pointSize: Theme.titleLarge.font.pointSize
            font.weight: Font.DemiBold
            font.letterSpacing: -0.015 * Theme.titleLarge.font.pointSize
            color: Theme.onSurface
        }
        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            SeasonPickerPill {
                objectName: "episodeSeasonPicker"
                anchors.verticalCenter: parent.verticalCenter
                strip: root.strip
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: root.strip?.episodeCountText ?? ""
                textFormat: Text.PlainText
                font: Theme.labelMedium.font
                color: Theme.mutedText
            }
        }
    }

    // The loading and the error views are made only while they show: a
    // ready strip's first frame needs neither.
    Loader {
        width: root.width
        height: 140
        active: root.strip !== null && root.strip.status === EpisodeStripView.Status.loading
        visible: active
        sourceComponent: Item {
            OmbrixCircularProgress {
                anchors.centerIn: parent
                width: 28
                height: 28
            }
        }
    }
    Loader {
        x: 16
        width: root.width - 32
        active: root.strip !== null && (root.strip.status === EpisodeStripView.Status.failed || root.strip.status === EpisodeStripView.Status.empty)
        visible: active
        sourceComponent: ErrorState {
            objectName: "episodeStripError"
            message: root.strip?.errorMessage ?? ""
            hasRetry: true
            onRetry: root.strip?.retry()
        }
    }

    ListView {
        id: cards
        objectName: "episodeStrip"
        width: root.width
        height: 200
        visible: root.ready
        orientation: ListView.Horizontal
        spacing: 8
        leftMargin: 16
        rightMargin: 16
        bottomMargin: 4
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        activeFocusOnTab: true
        model: root.strip
        cacheBuffer: 340
        Accessible.role: Accessible.List
        Accessible.name: AppLocalizations.episodes
        // The card at the strip's start carries the focus look.
        readonly property int currentCard: root.strip ? root.strip.cardAt(cards.contentX + cards.leftMargin) : -1
        readonly property real offsetMax: Math.max(0, cards.contentWidth + cards.leftMargin + cards.rightMargin - cards.width)

        function position() {
            if (!root.strip || !root.ready || cards.width <= 0)
                return
            if (root.strip.takePositioning()) {
                cards.contentX = root.strip.targetOffset(cards.offsetMax) - cards.leftMargin
                cards.settling = true
            }
        }
        // Until the user moves the strip, the jump follows its length as
        // its cards get laid out.
        property bool settling: false
        onContentWidthChanged: {
            if (cards.settling && root.strip)
                cards.contentX = root.strip.targetOffset(cards.offsetMax) - cards.leftMargin
        }
        onMovementStarted: cards.settling = false
        onCountChanged: Qt.callLater(cards.position)
        onWidthChanged: Qt.callLater(cards.position)
        Connections {
            target: root.strip
            function onChanged() { Qt.callLater(cards.position) }
        }
        Component.onCompleted: Qt.callLater(cards.position)

        Keys.onPressed: event => {
            if (!root.strip)
                return
            const rtl = Qt.application.layoutDirection === Qt.RightToLeft
            const action = root.strip.keyAction(event.key, event.modifiers, event.isAutoRepeat, rtl)
            if (action === EpisodeStripView.KeyAction.previous || action === EpisodeStripView.KeyAction.next) {
                const next = root.strip.arrowStep(cards.contentX + cards.leftMargin, action === EpisodeStripView.KeyAction.next, 0, cards.offsetMax)
                if (next >= 0) {
                    cards.settling = false
                    cards.contentX = next - cards.leftMargin
                    event.accepted = true
                }
            } else if (action === EpisodeStripView.KeyAction.play) {
                root.strip.play(cards.currentCard)
                event.accepted = true
            } else if (action === EpisodeStripView.KeyAction.actions) {
                root.strip.showActions(cards.currentCard)
                event.accepted = true
            }
        }
        TapHandler {
            acceptedDevices: PointerDevice.Mouse
            gesturePolicy: TapHandler.DragThreshold
            onPressedChanged: if (pressed) cards.forceActiveFocus(Qt.MouseFocusReason)
        }
        delegate: EpisodeStripCard {
            id: card
            objectName: "episodeCard"
            current: cards.activeFocus && card.index === cards.currentCard
            cacheWidth: root.strip ? root.strip.imageCacheWidth(Screen.devicePixelRatio) : 332
            onPlay: root.strip?.play(card.index)
            onActions: root.strip?.showActions(card.index)
            onToggleWatched: root.strip?.toggleWatched(card.index)
        }
    }
}
