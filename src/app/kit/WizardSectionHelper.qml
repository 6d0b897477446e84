import QtQuick
import Ombrix.Runtime

// The explanation under a wizard step's title (profile and discover wizards).
Text {
    width: parent ? parent.width : implicitWidth
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    lineHeight: 1.35
    font.pixelSize: 15 * Theme.textScale
    color: Theme.mutedText
}
