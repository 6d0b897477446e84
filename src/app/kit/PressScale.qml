import QtQuick

// Press feedback: while a pointer is down on it, the item shrinks to 0.97
// about its centre (120 ms, ease-out); hits go to the children.
Item {
    id: press
    property bool pressed: pointer.pressed
    scale: press.pressed ? 0.97 : 1.0
    Behavior on scale { NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }
    TapHandler {
        id: pointer
        gesturePolicy: TapHandler.DragThreshold
        grabPermissions: PointerHandler.ApprovesTakeOverByAnything
    }
}
