pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Domain

// The in-player channel row: a strip of 152 px card slots, 140 high, that
// scrolls sideways by dragging (mouse or touch) or with Left and Right.
// The playing card stands in the middle when the row opens; a drag that
// ends between cards centres the nearer one; only a click or Enter
// switches; a click that no card takes (the side space, the gaps between
// cards) closes the row. Cards are built only as they come into view and
// cascade in the first time the row shows, unless motion is reduced.
FocusScope {
    id: strip
    required property PlayerChannelRowState row
    property bool reducedMotion: false
    readonly property LiveChannelEntriesModel entries: strip.row.entries

    height: strip.row.rowHeight
    focus: true
    Keys.onPressed: (event) => {
        event.accepted = strip.row.handleKey(event.key, event.isAutoRepeat)
    }
    Component.onCompleted: {
        strip.forceActiveFocus()
        cards.scrollToIndex(strip.entries.currentIndex, false)
    }
    Connections {
        target: strip.entries
        function onCurrentIndexChanged() { cards.scrollToIndex(strip.entries.currentIndex, true) }
    }
    Connections {
        target: strip.row
        function onCursorChanged() { cards.scrollToIndex(strip.row.cursor, true) }
    }

    ListView {
        id: cards
        objectName: "playerChannelRowList"
        anchors.fill: parent
        orientation: ListView.Horizontal
        leftMargin: strip.row.sideInset(cards.width)
        rightMargin: strip.row.sideInset(cards.width)
        boundsBehavior: Flickable.StopAtBounds
        cacheBuffer: 0
        model: strip.entries
        // The row's scroll offset: 0 with the first card in the middle.
        readonly property real offset: cards.contentX - cards.originX + cards.leftMargin

        function scrollToIndex(index, animate) {
            const target = strip.row.centredOffset(index) - cards.leftMargin + cards.originX
            if (animate && !strip.reducedMotion) {
                scroll.stop()
                scroll.to = target
                scroll.start()
            } else {
                scroll.stop()
                cards.contentX = target
            }
        }
        onMovementEnded: if (!scroll.running) cards.scrollToIndex(strip.row.nearestIndex(cards.offset), true)
        onWidthChanged: if (!scroll.running && !cards.moving) cards.scrollToIndex(strip.entries.currentIndex, false)

        // The list takes every press for dragging: a click that reaches it
        // without a card taking it, and without turning into a drag, is one
        // beside the cards.
        TapHandler {
            objectName: "playerChannelRowBesideCards"
            gesturePolicy: TapHandler.DragThreshold
            onTapped: strip.row.tapBesideCards()
        }

        NumberAnimation {
            id: scroll
            target: cards
            property: "contentX"
            duration: 220
            easing.type: Easing.OutCubic
        }

        delegate: Item {
            id: slot
            required property int index
            required property string title
            required property string programmeLine
            required property string imageUrl
            required property string startText
            required property string endText
            required property bool hasTimes
            required property bool playing
            readonly property bool animate: strip.row.cascade && !strip.reducedMotion
            property real reveal: slot.animate ? 0 : 1
            objectName: "playerChannelCard" + slot.index
            width: strip.row.slotExtent
            height: cards.height
            opacity: slot.reveal
            Component.onCompleted: if (slot.animate) entrance.start()
            SequentialAnimation {
                id: entrance
                PauseAnimation { duration: strip.row.cascadeDelay(slot.index) }
                NumberAnimation { target: slot; property: "reveal"; to: 1; duration: 340; easing.type: Easing.OutCubic }
            }
            PlayerChannelCard {
                x: 6
                y: (1 - slot.reveal) * 32
                width: slot.width - 12
                height: slot.height
                title: slot.title
                programmeLine: slot.programmeLine
                imageUrl: slot.imageUrl
                startText: slot.startText
                endText: slot.endText
                hasTimes: slot.hasTimes
                selected: slot.playing
                focused: strip.activeFocus && slot.index === strip.row.cursor
                progress: strip.row.progressTick >= 0 ? strip.entries.progress(slot.index) : 0
                reducedMotion: strip.reducedMotion
                onTapped: strip.row.tapCard(slot.index)
            }
        }
    }
}
