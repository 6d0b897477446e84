import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// The standard snack bar of the window's messenger (SnackBarHost), floating
// at the bottom while a message is shown outside the application content:
// the text, the action's button and a close button. It leaves by itself
// after its time, also when it has an action.
Rectangle {
    id: bar
    objectName: "ombrixSnackBar"
    visible: SnackBarHost.shown
    width: Math.min(parent ? parent.width - 32 : 0, Math.max(280, row.implicitWidth + 32))
    height: Math.max(48, row.implicitHeight + 16)
    radius: 16
    color: KitStyle.snackBarBackground
    border.color: KitStyle.snackBarBorder
    border.width: 1
    Accessible.role: Accessible.AlertMessage
    Accessible.name: SnackBarHost.message

    Row {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 16
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        Text {
            id: label
            objectName: "ombrixSnackBarText"
            anchors.verticalCenter: parent.verticalCenter
            width: row.width - row.spacing * 2 - close.width
                   - (action.visible ? action.width + row.spacing : 0)
            text: SnackBarHost.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: KitStyle.snackBarText
            font: Theme.bodyMedium.font
        }
        OmbrixTextButton {
            id: action
            objectName: "ombrixSnackBarAction"
            anchors.verticalCenter: parent.verticalCenter
            visible: SnackBarHost.actionLabel.length > 0
            text: SnackBarHost.actionLabel
            onClicked: SnackBarHost.pressAction()
        }
        OmbrixIconButton {
            id: close
            anchors.verticalCenter: parent.verticalCenter
            glyph: Glyphs.x
            label: AppLocalizations.close
            foreground: Theme.faintText
            onClicked: SnackBarHost.hideCurrent()
        }
    }
}
