import QtQuick
import QtQuick.Controls

// The root window. Until the theme exists it carries the base dark look:
// the background colour and the product name in the middle.
ApplicationWindow {
    id: window
    width: 1280
    height: 800
    minimumWidth: 360
    minimumHeight: 480
    visible: true
    title: "Ombrix"
    color: "#101014"

    Text {
        anchors.centerIn: parent
        text: "Ombrix"
        textFormat: Text.PlainText
        color: "#f2f2f5"
        font.pixelSize: 56
        font.weight: Font.DemiBold
        font.letterSpacing: 2
    }
}
