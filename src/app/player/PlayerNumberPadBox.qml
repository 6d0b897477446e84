import QtQuick
import Ombrix.Runtime

// The digits typed for a channel number: large extra-bold digits in the
// primary colour in a dark box with a primary border.
Rectangle {
    id: box
    required property string digits
    width: label.implicitWidth + 40
    height: label.implicitHeight + 20
    radius: 14
    color: "#D9000000"
    border.width: 2
    border.color: Theme.primary
    Accessible.role: Accessible.StaticText
    Accessible.name: box.digits
    Text {
        id: label
        objectName: "playerNumberPadDigits"
        anchors.centerIn: parent
        text: box.digits
        color: Theme.primary
        font.pixelSize: 44 * Theme.textScale
        font.weight: Font.ExtraBold
    }
}
