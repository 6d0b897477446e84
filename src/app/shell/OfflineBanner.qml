import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// The banner shown while the device is offline.
Rectangle {
    id: banner
    property bool shown: false
    signal closeClicked()

    visible: shown
    height: shown ? 40 : 0
    color: "#EF6C00"

    Text {
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: parent.left
        anchors.leftMargin: 16
        text: AppLocalizations.noInternetConnection
        textFormat: Text.PlainText
        color: "white"
        font.pixelSize: 13
    }
    OmbrixIconButton {
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        glyph: Glyphs.x
        label: AppLocalizations.close
        foreground: "white"
        onClicked: banner.closeClicked()
    }
}
