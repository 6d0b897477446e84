import QtQuick
import QtQuick.Controls
import Ombrix.Runtime
import Ombrix.Kit

// A page of a route whose screen comes later: its title from the catalogue.
Page {
    id: page
    // The router's entry (a map whose keys differ by route), read as it comes.
    property var entry: ({})
    property RouterModel router
    background: Rectangle { color: Theme.scaffoldBackground }

    header: OmbrixAppBar {
        canGoBack: page.router !== null && page.router.canPop
        onBackRequested: page.router.pop()
    }

    Text {
        objectName: "placeholderTitle"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 640)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: page.entry.title !== undefined ? page.entry.title : ""
        textFormat: Text.PlainText
        color: Theme.onSurface
        font.pixelSize: 24
    }
}
