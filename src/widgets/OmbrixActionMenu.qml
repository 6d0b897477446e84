import QtQuick
import QtQuick.Templates as T
import Ombrix.Core

// The shared action menu: a bottom sheet (at most 520 wide, the toolkit's
// drag handle, black barrier at 54 %, in over 240 ms and out over 180 ms,
// at once under reduced motion) holding the menu's content (this item's
// children: an optional OmbrixActionHeader and OmbrixActionGroup cards).
// The first row that acts takes the keyboard focus; Up and Down move
// between rows; Escape dismisses. A row normally calls `closeWith(value)`; `closedWith`
// reports the value (undefined when dismissed).
OmbrixBottomSheet {
    id: root
    maxWidth: ModalLayout.menuMaxWidth
    scrollControlled: true
    showDragHandle: true
    useKit: false
    sheetColor: Theme.surfaceContainer
    onOpened: {
        let item = column.nextItemInFocusChain(true);
        for (let i = 0; item && i < 64 && item.isActionRow !== true; ++i)
            item = item.nextItemInFocusChain(true);
        if (item && item.isActionRow === true)
            item.forceActiveFocus(Qt.TabFocusReason);
    }

    T.Overlay.modal: Rectangle {
        color: KitStyle.barrier
    }
    background: Rectangle {
        width: parent ? parent.width : 0
        height: (parent ? parent.height : 0) + root.topRadius
        radius: root.topRadius
        color: root.sheetColor
    }

    default property alias menuContent: column.data

    content: Flickable {
        id: scroller
        implicitHeight: column.implicitHeight + 16
        contentWidth: width
        contentHeight: column.implicitHeight + 16
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: column
            x: 16
            width: scroller.width - 32
            spacing: 12
        }
    }
}
