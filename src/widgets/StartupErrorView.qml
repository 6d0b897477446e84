import QtQuick
import Ombrix.Core

// The minimal error view of a failed start: a destructive alert, no action.
Rectangle {
    color: "#090A0C"

    Rectangle {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        height: 64
        radius: 12
        color: "#3B1416"
        border.color: "#EF5350"

        Row {
            anchors.centerIn: parent
            spacing: 12
            Text {
                text: "\u26A0"
                color: "#EF5350"
                font.pixelSize: 22
                textFormat: Text.PlainText
            }
            Text {
                objectName: "startupErrorText"
                text: AppLocalizations.somethingWentWrong
                textFormat: Text.PlainText
                color: "#FFDAD6"
                font.pixelSize: 16
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
