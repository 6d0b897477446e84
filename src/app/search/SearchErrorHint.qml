import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// A leg of the search failed while results are shown: the warning and a
// way to search again.
Item {
    id: root
    property string message
    signal retry()
    implicitHeight: 40
    OmbrixIcon {
        id: icon
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        glyph: Glyphs.searchWarning
        size: 16
        color: Theme.warning
    }
    Text {
        anchors.left: icon.right
        anchors.leftMargin: 6
        anchors.right: retryButton.left
        anchors.verticalCenter: parent.verticalCenter
        text: root.message
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: 12 * Theme.textScale
        color: Theme.warning
    }
    OmbrixTextButton {
        id: retryButton
        objectName: "searchHintRetry"
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        text: AppLocalizations.retry
        onClicked: root.retry()
    }
}
