import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// The favourite heart: filled, or only its outline (what lies behind shows
// through its inside).
OmbrixVectorIcon {
    property bool filled: false
    property real size: 24
    width: size
    height: size
    source: ":/ombrix/icons/lucide/heart.svg"
    outline: !filled
    color: Theme.onSurface
}
