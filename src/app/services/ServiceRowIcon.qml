import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// The trailing icon of a service row; takes no room unless `shown` (large
// text leaves it out).
OmbrixIcon {
    id: root
    property bool shown: true
    visible: root.shown
    size: 20
    implicitWidth: root.shown ? root.size * Theme.textScale : 0
    color: Theme.mutedText
}
