import QtQuick
import Ombrix.Kit

// The filled play symbol of the player (white unless given a colour).
OmbrixVectorIcon {
    source: ":/ombrix/icons/lucide/play-filled.svg"
    color: "white"
}
