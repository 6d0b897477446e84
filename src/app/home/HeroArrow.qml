import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// A round arrow of the home hero's action row: a chevron on a dark disc,
// dimmed when disabled.
Rectangle {
        id: arrow
        required property real glyphRotation
        required property string label
        signal activated()
        width: 46
        height: 46
        radius: 23
        color: Qt.rgba(0, 0, 0, arrow.enabled ? 0.42 : 0.24)
        activeFocusOnTab: arrow.enabled
        Accessible.role: Accessible.Button
        Accessible.name: arrow.label
        Accessible.onPressAction: arrow.activated()
        Keys.onReturnPressed: arrow.activated()
        Keys.onEnterPressed: arrow.activated()
        Keys.onSpacePressed: arrow.activated()
        Text {
            anchors.centerIn: parent
            rotation: arrow.glyphRotation
            text: Glyphs.chevronRight
            font.family: Theme.iconFamily
            font.pixelSize: 22
            color: Qt.rgba(1, 1, 1, arrow.enabled ? 1 : 0.34)
            textFormat: Text.PlainText
        }
        FocusRing { visible: arrow.activeFocus; cornerRadius: 23 }
        TapHandler { onTapped: arrow.activated() }
    }
