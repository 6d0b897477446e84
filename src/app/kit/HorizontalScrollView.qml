import QtQuick
import Ombrix.Runtime

// The container of every horizontal row of cards: a horizontal list that
// the mouse (or a finger) drags, that a wheel turned with Shift held
// scrolls (the vertical turn moves the row, stopping at its ends; an inner
// view that takes the wheel keeps it) and that a sideways wheel or swipe
// scrolls. A plain vertical turn is left to the page around the row, so
// the list never takes the wheel itself. The list is the row's scroll
// controller.
//
//   HorizontalScrollView {
//       height: 240
//       model: rowModel
//       delegate: PosterCard {}
//   }
ListView {
    id: row
    orientation: ListView.Horizontal
    boundsBehavior: Flickable.StopAtBounds
    flickableDirection: Flickable.HorizontalFlick
    // A list that flicks by itself swallows every trackpad swipe, vertical
    // ones included; the handlers below move it instead.
    interactive: false
    // Arrow keys still walk the cards (this follows `interactive` by default).
    keyNavigationEnabled: true
    clip: true

    readonly property real minOffset: originX
    readonly property real maxOffset: originX + contentWidth - width

    WheelHandler {
        acceptedModifiers: Qt.ShiftModifier
        onWheel: (event) => {
            row.contentX = FocusToolkit.shiftWheelOffset(row.contentX, row.minOffset,
                row.maxOffset, event.pixelDelta, event.angleDelta)
        }
    }
    WheelHandler {
        orientation: Qt.Horizontal
        acceptedModifiers: Qt.NoModifier
        onWheel: (event) => {
            row.contentX = FocusToolkit.sidewaysWheelOffset(row.contentX, row.minOffset,
                row.maxOffset, event.pixelDelta, event.angleDelta)
        }
    }
    DragHandler {
        id: drag
        target: null
        yAxis.enabled: false
        property real startOffset: 0
        onActiveChanged: if (active) startOffset = row.contentX
        onTranslationChanged: {
            if (active) {
                row.contentX = FocusToolkit.rowDragOffset(drag.startOffset, row.minOffset,
                    row.maxOffset, drag.translation.x)
            }
        }
    }
}
