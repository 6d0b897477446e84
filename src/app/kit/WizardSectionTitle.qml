import QtQuick
import Ombrix.Runtime

// The title of a wizard step (profile and discover wizards).
Text {
    width: parent ? parent.width : implicitWidth
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    font.pixelSize: 22 * Theme.textScale
    font.bold: true
    font.letterSpacing: -0.3
    color: Theme.text
    Accessible.role: Accessible.Heading
    Accessible.name: text
}
