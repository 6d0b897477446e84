import QtQuick
import QtQuick.Controls
import Ombrix.Runtime

// A link that names no valid page: one centred sentence.
Page {
    id: page
    // The router's entry (a map whose keys differ by route), read as it comes.
    property var entry: ({})
    property RouterModel router
    background: Rectangle { color: Theme.scaffoldBackground }

    Label {
        objectName: "invalidLinkText"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 480)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: page.entry.message !== undefined ? page.entry.message : AppLocalizations.invalidLink
        textFormat: Text.PlainText
        color: Theme.onSurface
        font.pixelSize: 16
    }
}
