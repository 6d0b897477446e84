import QtQuick
import QtQuick.Templates as T
import Ombrix.Runtime
import Ombrix.Kit

// A modal bottom sheet: content (this item's children) on a sheet rising
// from the window's bottom edge, at most 640 wide (`maxWidth`) and 9/16 of
// the window high unless `scrollControlled` (the content then scrolls itself
// and may take the full height). With `useKit` inside the kit's scope (not
// in TV mode) it is the kit's sheet; otherwise a frosted sheet (the colour at
// 55 % over a blur of the page). Escape or a click on the barrier dismisses
// it; `closeWith(value)` closes it with a value, reported by `closedWith`
// (undefined when dismissed). Closed, it gives the keyboard focus back to
// the item that had it, unless something else took it. The content is one item: it asks for its
// height with its implicit height and is given the sheet's width and the
// height there is.
T.Popup {
    id: root
    property color sheetColor: KitStyle.sheetBackground
    property real maxWidth: 0
    property bool scrollControlled: false
    property bool showDragHandle: false
    property bool useKit: false
    property real topRadius: ModalLayout.sheetRadius
    default property alias content: body.data
    readonly property bool kitRendering: ModalLayout.kitSheet(root.useKit, ComponentKitScope.useForControl)
    signal closedWith(var result)

    // Whatever the sheet's content closes it with (any value, or undefined).
    property var result: undefined
    function closeWith(value) {
        root.result = value;
        root.close();
    }
    // The item that had the keyboard focus before the sheet opened takes it
    // back once the sheet closed and left the focus on nothing.
    property Item focusBefore: null
    onAboutToShow: {
        root.result = undefined;
        root.focusBefore = root.parent ? root.parent.Window.activeFocusItem : null;
    }
    onClosed: {
        root.closedWith(root.result);
        const back = root.focusBefore;
        root.focusBefore = null;
        const now = root.parent ? root.parent.Window.activeFocusItem : null;
        const lost = now === null || (root.parent && now === root.parent.Window.contentItem);
        if (back && lost && back.visible && back.enabled)
            back.forceActiveFocus(Qt.PopupFocusReason);
    }

    readonly property Item overlay: T.Overlay.overlay
    readonly property real available: root.overlay ? root.overlay.height : 0
    readonly property real restY: root.parent ? root.parent.mapFromItem(null, 0, root.available - root.height).y : 0
    width: Math.min(ModalLayout.sheetMaxWidth(root.maxWidth), root.overlay ? root.overlay.width : 0)
    readonly property Item contentRoot: body.children.length > 0 ? body.children[0] : null
    height: Math.min((root.contentRoot ? root.contentRoot.implicitHeight : 0) + (root.showDragHandle ? handle.height : 0),
                     ModalLayout.sheetMaxHeight(root.available, root.scrollControlled))
    x: root.parent ? root.parent.mapFromItem(null, ((root.overlay ? root.overlay.width : 0) - root.width) / 2, 0).x : 0
    y: root.restY
    padding: 0
    margins: 0
    modal: true
    dim: true
    focus: true
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside

    enter: Transition {
        NumberAnimation {
            property: "y"
            from: root.restY + root.height
            to: root.restY
            duration: KitStyle.reducedMotion ? 0 : ModalLayout.menuEnterMs
            easing.type: Easing.OutCubic
        }
    }
    exit: Transition {
        NumberAnimation {
            property: "y"
            from: root.restY
            to: root.restY + root.height
            duration: KitStyle.reducedMotion ? 0 : ModalLayout.menuExitMs
            easing.type: Easing.InCubic
        }
    }

    T.Overlay.modal: Rectangle {
        color: root.kitRendering ? KitStyle.kitBarrier : KitStyle.barrier
    }
    // The bottom corners lie below the window's edge: only the top ones show.
    background: Item {
        Rectangle {
            visible: root.kitRendering
            width: parent.width
            height: parent.height + root.topRadius
            radius: root.topRadius
            color: root.sheetColor
        }
        FrostedContainer {
            visible: !root.kitRendering
            width: parent.width
            height: parent.height + root.topRadius
            radius: root.topRadius
            backdrop: ComponentKitScope.scope
            origin: root.parent && backdrop ? root.parent.mapToItem(backdrop, root.x, root.y) : Qt.point(0, 0)
            color: KitStyle.withAlpha(root.sheetColor, ModalLayout.frostedOpacity)
        }
    }
    contentData: Item {
        anchors.fill: parent
        // Escape and the remote's back key dismiss it (the page under it stays).
        BackStep {
            active: root.opened
            onTriggered: root.close()
        }
        OmbrixSheetHandle {
            id: handle
            visible: root.showDragHandle
            anchors.horizontalCenter: parent.horizontalCenter
        }
        Item {
            id: body
            anchors.top: root.showDragHandle ? handle.bottom : parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
        }
        Binding {
            target: root.contentRoot
            property: "width"
            value: body.width
        }
        Binding {
            target: root.contentRoot
            property: "height"
            value: body.height
        }
    }
}
