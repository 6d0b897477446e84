import QtQuick
import QtQuick.Controls
import Ombrix.Core

// A page of a route whose screen comes later: its location on the page.
Page {
    id: page
    property var entry: ({})
    property RouterModel router
    background: Rectangle { color: Theme.scaffoldBackground }

    Text {
        anchors.centerIn: parent
        text: page.entry.location !== undefined ? page.entry.location : ""
        textFormat: Text.PlainText
        color: Theme.onSurface
        font.pixelSize: 24
    }
}
