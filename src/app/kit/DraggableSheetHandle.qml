import QtQuick
import Ombrix.Kit

// The handle of a draggable sheet: dragging it up or down resizes the sheet
// through `extent` (DraggableSheetExtent) over the window's `available`
// height; dragged to the minimum the extent asks the sheet to close.
Item {
    id: root
    required property DraggableSheetExtent extent
    property real available: 0

    implicitHeight: handle.implicitHeight
    OmbrixSheetHandle {
        id: handle
        anchors.horizontalCenter: parent.horizontalCenter
    }
    DragHandler {
        id: handleDrag
        target: null
        xAxis.enabled: false
        // In window coordinates: the handle moves with the sheet.
        property real lastY: 0
        onActiveChanged: if (handleDrag.active) handleDrag.lastY = handleDrag.centroid.scenePressPosition.y
        onCentroidChanged: {
            if (!handleDrag.active) return
            const y = handleDrag.centroid.scenePosition.y
            root.extent.dragBy(y - handleDrag.lastY, root.available)
            handleDrag.lastY = y
        }
    }
}
