import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ombrix.Runtime

// An action of the TV-code page: icon and label, filled or outlined, with a
// strong border while focused. Enter and the keypad's Enter activate it.
Button {
    id: action
    property string iconText
    property bool filled: false

    implicitHeight: Math.max(58, implicitContentHeight + topPadding + bottomPadding)
    leftPadding: 18
    rightPadding: 18
    topPadding: 12
    bottomPadding: 12
    Keys.onReturnPressed: action.clicked()
    Keys.onEnterPressed: action.clicked()

    contentItem: RowLayout {
        spacing: 10
        Item { Layout.fillWidth: true }
        Label {
            text: action.iconText
            textFormat: Text.PlainText
            font.pixelSize: 21
            color: action.filled ? Theme.onPrimary : Theme.primary
        }
        Label {
            text: action.text
            textFormat: Text.PlainText
            font.family: Theme.titleMedium.font.family
            font.pointSize: Theme.titleMedium.font.pointSize
            font.weight: Font.DemiBold
            color: action.filled ? Theme.onPrimary : Theme.text
        }
        Item { Layout.fillWidth: true }
    }
    background: Rectangle {
        radius: 14
        color: action.filled ? Theme.primary : "transparent"
        border.width: action.activeFocus ? 2.5 : 1
        border.color: action.activeFocus ? (action.filled ? Theme.onPrimary : Theme.primary)
                                         : (action.filled ? "transparent" : Theme.strongOutline)
    }
}
