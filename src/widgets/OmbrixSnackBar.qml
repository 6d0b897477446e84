import QtQuick
import QtQuick.Controls
import Ombrix.Core

// The application's snack bar: the message of SnackBarHost at the bottom
// of the window while it is shown.
Rectangle {
    id: bar
    objectName: "ombrixSnackBar"
    visible: SnackBarHost.shown
    width: Math.min(parent ? parent.width - 32 : 0, Math.max(280, label.implicitWidth + 48))
    height: label.implicitHeight + 28
    radius: Theme.radiusSmall
    color: Theme.raisedHigh
    border.color: Theme.strongOutline
    border.width: 1

    Label {
        id: label
        objectName: "ombrixSnackBarText"
        anchors.fill: parent
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        verticalAlignment: Text.AlignVCenter
        text: SnackBarHost.message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.text
        font: Theme.bodyMedium.font
    }
    TapHandler { onTapped: SnackBarHost.dismiss() }
}
