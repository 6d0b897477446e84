import QtQuick
import Ombrix.Kit

// The filled pause symbol of the player.
OmbrixVectorIcon {
    property real size: 24
    width: size
    height: size
    source: ":/ombrix/icons/lucide/pause-filled.svg"
    color: "white"
}
