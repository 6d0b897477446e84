import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// The layer that shows a sync progress card in the top end corner (12 from
// the edges, 24 in TV mode; `topOffset` lower on phones). It takes neither pointer input
// nor focus. The card enters over 420 ms from above and towards the end
// side and leaves over 240 ms; at once with reduced motion.
Item {
    id: frame
    // Whether the card shows.
    property bool shown: false
    property real topOffset: 0
    default property alias card: holder.data
    readonly property bool reducedMotion: KitStyle.reducedMotion
    readonly property real margin: FocusToolkit.tv ? 24 : 12

    enabled: false
    activeFocusOnTab: false
    visible: frame.shown || holder.opacity > 0

    Item {
        id: holder
        objectName: "syncToastHolder"
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.rightMargin: frame.margin
        anchors.topMargin: frame.margin + frame.topOffset
        width: childrenRect.width
        height: childrenRect.height
        opacity: frame.shown ? 1 : 0
        visible: opacity > 0
        transform: Translate {
            x: frame.shown ? 0 : holder.width * 0.12
            y: frame.shown ? 0 : -holder.height * 0.16
            Behavior on x { NumberAnimation { duration: frame.reducedMotion ? 0 : (frame.shown ? 420 : 240); easing.type: frame.shown ? Easing.OutCubic : Easing.InCubic } }
            Behavior on y { NumberAnimation { duration: frame.reducedMotion ? 0 : (frame.shown ? 420 : 240); easing.type: frame.shown ? Easing.OutCubic : Easing.InCubic } }
        }
        Behavior on opacity { NumberAnimation { duration: frame.reducedMotion ? 0 : (frame.shown ? 420 : 240); easing.type: frame.shown ? Easing.OutCubic : Easing.InCubic } }
    }
}
