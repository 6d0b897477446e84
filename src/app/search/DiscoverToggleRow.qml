import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// A refine toggle of the discover wizard: title, hint and a switch that
// never holds the focus; the whole row flips the value once per press.
FocusScope {
    id: root
    property string title
    property string subtitle
    property bool checked: false
    signal toggled(bool value)

    implicitHeight: Math.max(texts.implicitHeight, toggle.implicitHeight) + 16
    activeFocusOnTab: true
    Accessible.role: Accessible.CheckBox
    Accessible.name: root.title
    Accessible.checkable: true
    Accessible.checked: root.checked
    Accessible.onPressAction: root.toggled(!root.checked)
    Keys.onReturnPressed: root.toggled(!root.checked)
    Keys.onEnterPressed: root.toggled(!root.checked)
    Keys.onSpacePressed: root.toggled(!root.checked)
    onActiveFocusChanged: if (root.activeFocus) FocusToolkit.ensureVerticalFocusVisible(root)

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: root.activeFocus ? Qt.alpha(Theme.primary, 0.06) : "transparent"
        border.width: root.activeFocus ? 2.5 : 0
        border.color: Theme.text
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.toggled(!root.checked)
    }
    Column {
        id: texts
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        width: root.width - toggle.width - 32
        spacing: 2
        Text {
            width: parent.width
            text: root.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 13 * Theme.textScale
            font.weight: Font.DemiBold
            color: Theme.text
        }
        Text {
            width: parent.width
            text: root.subtitle
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            lineHeight: 1.3
            font.pixelSize: 11 * Theme.textScale
            color: Theme.mutedText
        }
    }
    OmbrixSwitch {
        id: toggle
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        focusPolicy: Qt.NoFocus
        checked: root.checked
        onChangeRequested: (value) => root.toggled(value)
    }
}
