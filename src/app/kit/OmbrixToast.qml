import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// One toast: the kit's toast in its primary style, an optional glyph (20)
// before its text and an optional ghost button for its action. Announced
// when it appears.
Rectangle {
    id: root
    objectName: "ombrixToast"
    property string text
    property string glyph
    property string action
    signal actionPressed()

    implicitHeight: Math.max(52, row.implicitHeight + 24)
    height: implicitHeight
    radius: Theme.radiusMedium
    color: KitStyle.toastBackground
    border.color: KitStyle.toastBorder
    border.width: 1
    Accessible.role: Accessible.AlertMessage
    Accessible.name: root.text

    Row {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 16
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        OmbrixIcon {
            visible: root.glyph.length > 0
            anchors.verticalCenter: parent.verticalCenter
            glyph: root.glyph
            size: 20
            color: KitStyle.toastText
        }
        Text {
            objectName: "ombrixToastText"
            anchors.verticalCenter: parent.verticalCenter
            width: row.width - (root.glyph.length > 0 ? 20 * Theme.textScale + row.spacing : 0)
                   - (button.visible ? button.width + row.spacing : 8)
            text: root.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.bodyMedium.font
            color: KitStyle.toastText
        }
        KitButton {
            id: button
            objectName: "ombrixToastAction"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.action.length > 0
            look: KitStyle.kitGhost
            text: root.action
            onClicked: root.actionPressed()
        }
    }
}
