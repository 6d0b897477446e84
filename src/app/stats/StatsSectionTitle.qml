import QtQuick
import Ombrix.Runtime

// A section's title in the bold title style, inset by the page's margin.
Text {
    property real inset: 16
    x: inset
    width: parent ? parent.width - 2 * inset : implicitWidth
    textFormat: Text.PlainText
    font.pixelSize: 18
    font.bold: true
    color: Theme.text
    elide: Text.ElideRight
    topPadding: 8
}
