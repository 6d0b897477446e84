import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// The banner shown while the device is offline, or (with its own message)
// while the service cannot be reached.
Rectangle {
    id: banner
    property bool shown: false
    property string message: AppLocalizations.noInternetConnection
    signal closeClicked()

    visible: shown
    height: shown ? Math.max(40, label.implicitHeight + 12) : 0
    color: "#EF6C00"

    Text {
        id: label
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.right: closeButton.left
        anchors.rightMargin: 8
        text: banner.message
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        textFormat: Text.PlainText
        color: "white"
        font.pixelSize: 13
    }
    OmbrixIconButton {
        id: closeButton
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        glyph: Glyphs.x
        label: AppLocalizations.close
        foreground: "white"
        onClicked: banner.closeClicked()
    }
}
