import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Details

// One star of the community ratings in `color`: full, only its outline
// (empty), or the outline with its reading-start half filled (half). The
// size follows the text scale when the icon theme asks icons to.
Item {
    id: root
    // OmbrixPointStyle's fill: 0 full, 1 half, 2 empty.
    property int fill: 0
    property real size: 16
    property color color: Theme.primary
    readonly property real drawn: outline.size
    implicitWidth: root.drawn
    implicitHeight: root.drawn
    Accessible.ignored: true

    OmbrixVectorIcon {
        id: outline
        source: ":/ombrix/icons/lucide/star.svg"
        size: root.size
        color: root.color
        outline: root.fill !== 0
    }
    // The half star: the full star clipped to its reading-start half.
    Item {
        visible: root.fill === 1
        width: root.drawn / 2
        height: root.drawn
        x: root.LayoutMirroring.enabled ? root.drawn / 2 : 0
        clip: true
        OmbrixVectorIcon {
            x: root.LayoutMirroring.enabled ? -root.drawn / 2 : 0
            source: ":/ombrix/icons/lucide/star.svg"
            size: root.size
            color: root.color
        }
    }
}
