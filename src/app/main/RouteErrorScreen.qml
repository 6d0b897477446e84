pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Ombrix.Runtime
import Ombrix.Kit

// A location that matches no route: what failed, and the way home.
Page {
    id: page
    // The router's entry (a map whose keys differ by route), read as it comes.
    property var entry: ({})
    property RouterModel router
    background: Rectangle { color: Theme.scaffoldBackground }

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 480)
        spacing: 12

        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "\u26A0"
            font.pixelSize: 64
            color: Theme.mutedText
            textFormat: Text.PlainText
        }
        Label {
            objectName: "routeErrorTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: AppLocalizations.pageNotFound
            font.pixelSize: 18
            font.bold: true
            color: Theme.onSurface
            textFormat: Text.PlainText
        }
        Label {
            objectName: "routeErrorLocation"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WrapAnywhere
            text: page.entry.location !== undefined ? page.entry.location : ""
            font.pixelSize: 12
            color: Theme.mutedText
            textFormat: Text.PlainText
        }
        OmbrixFilledButton {
            objectName: "routeErrorHome"
            anchors.horizontalCenter: parent.horizontalCenter
            glyph: Glyphs.house
            // The label of this button is not translated.
            text: "Home"
            onClicked: if (page.router) page.router.go("/home")
        }
    }
}
