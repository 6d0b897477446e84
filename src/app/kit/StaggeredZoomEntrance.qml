import QtQuick
import Ombrix.Kit

// One item of a staggered entrance: the item (this item's children) fades
// in and zooms from 0.76 through 1.04 to 1.0 over its share of the
// controlling run `progress` (0 … 1), later for a larger `index`. Under
// reduced motion it shows as it is.
Item {
    id: root
    property real progress: 0
    property int index: 0
    property bool reducedMotion: KitStyle.reducedMotion
    default property alias content: body.data

    implicitWidth: body.childrenRect.width
    implicitHeight: body.childrenRect.height

    StaggeredZoomLogic {
        id: logic
        progress: root.progress
        index: root.index
        reducedMotion: root.reducedMotion
    }

    Item {
        id: body
        anchors.fill: parent
        opacity: logic.opacity
        scale: logic.scale
    }
}
