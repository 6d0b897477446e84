import QtQuick
import Ombrix.Kit

// The kit's reorderable list: a vertical list whose delegates are
// OmbrixReorderableItem. Each item has a grip at its end edge ("grab"
// cursor, "grabbing" during any drag) to drag it into a new place, and a
// focused item moves with Alt+Up / Alt+Down (announced). `reordered` gives
// the item's old index and its index after the move; the owner moves its
// model.
//
//   OmbrixReorderableListView {
//       model: …
//       delegate: OmbrixReorderableItem { Text { … } }
//       onReordered: (from, to) => owner.move(from, to)
//   }
ListView {
    id: root
    readonly property ReorderLogic reorder: logic
    signal reordered(int oldIndex, int newIndex)

    orientation: ListView.Vertical
    verticalLayoutDirection: ListView.TopToBottom
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    keyNavigationEnabled: true
    activeFocusOnTab: true
    interactive: !logic.dragging

    ReorderLogic {
        id: logic
        count: root.count
        onReordered: (oldIndex, newIndex) => root.reordered(oldIndex, newIndex)
    }

    // The announcement of the last keyboard move, for assistive technologies.
    Text {
        objectName: "reorderAnnouncement"
        visible: false
        text: logic.announcement
        Accessible.role: Accessible.AlertMessage
        Accessible.name: logic.announcement
    }
}
