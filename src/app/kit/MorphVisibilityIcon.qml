import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// The shown/hidden eye: the crossed-out eye while `hidden`, the open eye
// otherwise, cross-fading over 200 ms when the state changes.
Item {
    id: root
    property bool hidden: false
    property real size: 24
    property color color: Theme.onSurface

    implicitWidth: root.size * Theme.textScale
    implicitHeight: root.size * Theme.textScale
    Accessible.ignored: true

    OmbrixIcon {
        anchors.centerIn: parent
        glyph: Glyphs.eyeOff
        size: root.size
        color: root.color
        opacity: root.hidden ? 1 : 0
        Behavior on opacity {
            enabled: !KitStyle.reducedMotion
            NumberAnimation { duration: 200; easing.type: root.hidden ? Easing.OutCubic : Easing.InCubic }
        }
    }
    OmbrixIcon {
        anchors.centerIn: parent
        glyph: Glyphs.eye
        size: root.size
        color: root.color
        opacity: root.hidden ? 0 : 1
        Behavior on opacity {
            enabled: !KitStyle.reducedMotion
            NumberAnimation { duration: 200; easing.type: root.hidden ? Easing.InCubic : Easing.OutCubic }
        }
    }
}
