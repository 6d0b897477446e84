import QtQuick
import Ombrix.Runtime

// The container of every horizontal row of cards: a horizontal list that
// the mouse can drag and that a wheel turned with Shift held scrolls (the
// vertical turn moves the row, stopping at its ends; an inner view that
// takes the wheel keeps it). Without Shift the wheel is left to the page.
// The list itself is the row's scroll controller.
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
    clip: true

    WheelHandler {
        acceptedModifiers: Qt.ShiftModifier
        onWheel: (event) => {
            row.contentX = FocusToolkit.shiftWheelOffset(
                row.contentX, row.originX,
                row.originX + row.contentWidth - row.width,
                event.pixelDelta, event.angleDelta)
        }
    }
}
