import QtQuick
import QtQuick.Controls
import Ombrix.Core

// A text button of the sign-in family (links such as "Forgot password?").
Button {
    id: root
    flat: true
    padding: 6
    background: Rectangle {
        radius: 8
        color: root.hovered ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.08) : "transparent"
        border.width: root.visualFocus ? 2 : 0
        border.color: Theme.focusColor
    }
    contentItem: Text {
        text: root.text
        textFormat: Text.PlainText
        font: root.font
        color: root.enabled ? Theme.primary : Theme.faintText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
