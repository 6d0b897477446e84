import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// An item of OmbrixReorderableListView: the caller's content (this item's
// children, as high as they ask) with the grip at the end edge. Focusable;
// Alt+Up / Alt+Down move it; the focused item shows a ring. An item that is
// not `movable` has no grip and no move keys.
FocusScope {
    id: root
    required property int index
    default property alias content: body.data
    readonly property ListView view: ListView.view
    readonly property ReorderLogic logic: root.view ? root.view.reorder : null
    // Where the drag has carried the item (0 when resting).
    property real dragOffset: 0
    property bool movable: true

    width: root.view ? root.view.width : implicitWidth
    implicitHeight: Math.max(48, body.childrenRect.height)
    z: grip.pressed ? 2 : 0
    activeFocusOnTab: true
    Accessible.role: Accessible.ListItem
    Keys.onPressed: (event) => {
        if (root.logic && root.movable) event.accepted = root.logic.keyPressed(root.index, event.key, event.modifiers);
    }
    onActiveFocusChanged: if (root.activeFocus && root.view) root.view.currentIndex = root.index

    Item {
        id: lifted
        width: parent.width
        height: parent.height
        y: root.dragOffset

        Item {
            id: body
            anchors.left: parent.left
            anchors.right: gripArea.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
        }
        Item {
            id: gripArea
            objectName: "reorderGrip"
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            visible: root.movable
            width: root.movable ? 32 : 0
            height: parent.height
            OmbrixIcon {
                anchors.centerIn: parent
                glyph: Glyphs.gripHorizontal
                size: 20
                color: Theme.mutedText
            }
            MouseArea {
                id: grip
                anchors.fill: parent
                cursorShape: root.logic && root.logic.dragging ? Qt.ClosedHandCursor : Qt.OpenHandCursor
                preventStealing: true
                property real startY: 0
                onPressed: (mouse) => {
                    grip.startY = mapToItem(root, 0, mouse.y).y;
                    if (root.logic) root.logic.beginDrag();
                }
                onPositionChanged: (mouse) => root.dragOffset = mapToItem(root, 0, mouse.y).y - grip.startY
                onReleased: {
                    const centre = root.mapToItem(root.view.contentItem, 0, root.height / 2 + root.dragOffset).y;
                    const hit = root.view.indexAt(root.width / 2, centre);
                    root.dragOffset = 0;
                    if (root.logic) root.logic.endDrag(root.index, hit, centre < 0);
                }
                onCanceled: {
                    root.dragOffset = 0;
                    if (root.logic) root.logic.endDrag(root.index, root.index, false);
                }
            }
        }
        FocusRing {
            visible: root.activeFocus
            anchors.margins: 1
            cornerRadius: Theme.radiusSmall
        }
    }
}
