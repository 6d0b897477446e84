import QtQuick
import QtQuick.Layouts
import Ombrix.Runtime

// An inline notice: an icon and a wrapping message in a framed box, in the
// error colours when destructive. Screen readers announce it when it is
// shown or changes (a live region).
FocusScope {
    id: root
    property string message
    property string icon: "\u26A0"
    property bool destructive: false
    implicitHeight: box.implicitHeight
    activeFocusOnTab: false

    Accessible.role: Accessible.AlertMessage
    Accessible.name: root.message

    Rectangle {
        id: box
        objectName: "authNoticeBox"
        width: root.width
        implicitHeight: row.implicitHeight + 28
        radius: 14
        color: root.destructive ? Theme.errorContainer : Theme.surface
        border.width: root.activeFocus ? 2 : 1
        border.color: root.activeFocus ? Theme.focusColor : Theme.hairline

        RowLayout {
            id: row
            x: 14
            y: 14
            width: parent.width - 28
            spacing: 12
            Text {
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 2
                text: root.icon
                textFormat: Text.PlainText
                font.pixelSize: 20
                color: root.destructive ? Theme.onErrorContainer : Theme.mutedText
                Accessible.ignored: true
            }
            Text {
                objectName: "authNoticeText"
                Layout.fillWidth: true
                text: root.message
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.bodyMedium.font
                color: root.destructive ? Theme.onErrorContainer : Theme.onSurface
            }
        }
    }
}
