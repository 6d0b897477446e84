import QtQuick
import QtQuick.Templates as T
import Ombrix.Runtime
import Ombrix.Kit

// The shared action menu: a bottom sheet (at most 520 wide, the toolkit's
// drag handle, black barrier at 54 %, in over 240 ms and out over 180 ms,
// at once under reduced motion) holding the menu's content (this item's
// children: an optional OmbrixActionHeader and OmbrixActionGroup cards).
// The first row that acts takes the keyboard focus; Up and Down move
// between rows; Escape dismisses. A row normally calls `closeWith(value)`; `closedWith`
// reports the value (undefined when dismissed).
//
// In TV mode it is a centred dialog instead: at most 520 wide, 24 in from
// the window's edges, every corner rounded (24), fading in and out with its
// barrier over 120 ms (at once under reduced motion), without a drag handle.
OmbrixBottomSheet {
    id: root
    readonly property bool dialogForm: FocusToolkit.tv
    maxWidth: ModalLayout.menuMaxWidth
    scrollControlled: true
    showDragHandle: !root.dialogForm
    useKit: false
    sheetColor: Theme.surfaceContainer
    onOpened: {
        // Information rows (which TV mode lets take focus) are passed over.
        const acts = (row) => row && row.isActionRow === true && row.interactive !== false;
        let item = column.nextItemInFocusChain(true);
        for (let i = 0; item && i < 64 && !acts(item); ++i)
            item = item.nextItemInFocusChain(true);
        if (acts(item))
            item.forceActiveFocus(Qt.TabFocusReason);
    }

    T.Overlay.modal: Rectangle {
        objectName: "actionMenuBarrier"
        color: KitStyle.barrier
    }
    background: Rectangle {
        objectName: root.dialogForm ? "actionMenuDialog" : "actionMenuSheet"
        width: parent ? parent.width : 0
        height: (parent ? parent.height : 0) + (root.dialogForm ? 0 : root.topRadius)
        radius: root.topRadius
        color: root.sheetColor
        Accessible.role: root.dialogForm ? Accessible.Dialog : Accessible.NoRole
    }

    // The dialog form's place and motion.
    property list<QtObject> dialogForm_: [
        Binding {
            target: root
            when: root.dialogForm
            property: "width"
            value: Math.min(ModalLayout.menuMaxWidth,
                            Math.max(0, (root.overlay ? root.overlay.width : 0) - 2 * ModalLayout.dialogInset))
        },
        Binding {
            target: root
            when: root.dialogForm
            property: "height"
            value: Math.min(scroller.implicitHeight,
                            Math.max(0, root.available - 2 * ModalLayout.dialogInset))
        },
        Binding {
            target: root
            when: root.dialogForm
            property: "x"
            value: root.parent ? root.parent.mapFromItem(null, ((root.overlay ? root.overlay.width : 0) - root.width) / 2, 0).x : 0
        },
        Binding {
            target: root
            when: root.dialogForm
            property: "y"
            value: root.parent ? root.parent.mapFromItem(null, 0, (root.available - root.height) / 2).y : 0
        },
        Binding {
            target: root
            when: root.dialogForm
            property: "enter"
            value: dialogEnter
        },
        Binding {
            target: root
            when: root.dialogForm
            property: "exit"
            value: dialogExit
        },
        Transition {
            id: dialogEnter
            NumberAnimation {
                property: "opacity"
                from: 0
                to: 1
                duration: KitStyle.reducedMotion ? 0 : ModalLayout.tvMenuFadeMs
            }
        },
        Transition {
            id: dialogExit
            NumberAnimation {
                property: "opacity"
                from: 1
                to: 0
                duration: KitStyle.reducedMotion ? 0 : ModalLayout.tvMenuFadeMs
            }
        }
    ]

    default property alias menuContent: column.data
    // The menu's scroll view (a content that scrolls by keys of its own).
    readonly property Flickable menuScroll: scroller

    content: Flickable {
        id: scroller
        implicitHeight: column.implicitHeight + (root.dialogForm ? 32 : 16)
        contentWidth: width
        contentHeight: scroller.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: column
            x: 16
            y: root.dialogForm ? 16 : 0
            width: scroller.width - 32
            spacing: 12
        }
    }
}
