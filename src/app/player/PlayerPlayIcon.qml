import QtQuick
import Ombrix.Kit

// The filled play symbol of the player.
OmbrixVectorIcon {
    property real size: 24
    width: size
    height: size
    source: ":/ombrix/icons/lucide/play-filled.svg"
    color: "white"
}
