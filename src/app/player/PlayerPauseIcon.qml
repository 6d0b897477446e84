import QtQuick
import Ombrix.Kit

// The filled pause symbol of the player (white unless given a colour).
OmbrixVectorIcon {
    source: ":/ombrix/icons/lucide/pause-filled.svg"
    color: "white"
}
