import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// The horizontal list under every row of cards: built lazily, each entry at
// the fixed extent `cardWidth` + 12 (the delegate, `cardWidth` wide, then a
// gap of 12), `horizontalPadding` before the first entry and
// `horizontalPadding` − 12 after the last gap (so the last gap is absorbed).
// A trailing card (a see-all) goes into `footer`, starting with its gap.
//
//   FixedWidthCardList {
//       cardWidth: 150
//       horizontalPadding: 16
//       model: cards
//       delegate: ChannelCard { width: 150 }
//   }
HorizontalScrollView {
    id: list
    required property real cardWidth
    property real horizontalPadding: 16

    readonly property real extent: list.cardWidth + 12

    spacing: 12
    // The start inset is a header, so it follows the padding as the window
    // changes; the end inset is a margin.
    // A row still at its start keeps its first card at the new inset, once
    // the header has taken it (the list's start moves with the header).
    header: Item {
        id: startInset
        property bool built: false
        width: list.horizontalPadding
        height: 1
        Component.onCompleted: startInset.built = true
        onWidthChanged: if (startInset.built && list.currentIndex <= 0) returnLater.restart()
    }
    // Goes with the list, so a list destroyed meanwhile is never called.
    Timer {
        id: returnLater
        interval: 0
        onTriggered: list.returnToStart()
    }
    function returnToStart() {
        if (list.currentIndex <= 0) list.positionViewAtBeginning()
    }
    // The end inset: on the left of a mirrored list.
    leftMargin: list.LayoutMirroring.enabled ? list.horizontalPadding : 0
    rightMargin: list.LayoutMirroring.enabled ? 0 : list.horizontalPadding
    cacheBuffer: Math.max(0, list.extent * 2)
    highlightFollowsCurrentItem: false
}
