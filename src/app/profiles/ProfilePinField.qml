pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// The 4-digit PIN entry of the profile screens. Inside the kit's scope it
// is four cells showing "•" per digit (the label "PIN" above them with
// `showLabel`, the error below, read out as it appears); otherwise one text
// field labelled "PIN". Digits only, at most 4; Enter submits.
FocusScope {
    id: root
    property string text
    property string errorText
    property bool showLabel: false
    property bool autofocus: false
    readonly property bool cells: ComponentKitScope.useForControl
    signal submitted(string text)
    // Each edit the user makes (typing, Backspace, a paste).
    signal edited()

    implicitWidth: root.cells ? cellForm.implicitWidth : textForm.implicitWidth
    implicitHeight: root.cells ? cellForm.implicitHeight : textForm.implicitHeight

    Component.onCompleted: if (root.autofocus) root.forceActiveFocus(Qt.OtherFocusReason)

    Column {
        id: cellForm
        visible: root.cells
        width: root.width
        spacing: 6
        readonly property real cellWidth: Math.min(Math.floor(width / 4), 52)
        readonly property real cellHeight: Math.max(18 * Theme.textScale + 16, 48)

        Text {
            visible: root.showLabel
            text: AppLocalizations.profilePinLabel
            textFormat: Text.PlainText
            font: Theme.labelLarge.font
            color: Theme.onSurface
            Accessible.ignored: true
        }
        Item {
            width: parent.width
            height: cellForm.cellHeight

            TextInput {
                id: digits
                objectName: "profilePinInput"
                anchors.fill: parent
                opacity: 0
                focus: root.cells
                cursorVisible: false
                maximumLength: 4
                inputMethodHints: Qt.ImhDigitsOnly
                validator: RegularExpressionValidator { regularExpression: /[0-9]{0,4}/ }
                text: root.text
                onTextEdited: {
                    root.text = digits.text
                    root.edited()
                }
                onAccepted: root.submitted(digits.text)
                Accessible.role: Accessible.EditableText
                Accessible.name: AppLocalizations.profilePinLabel
                Accessible.passwordEdit: true
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: Math.max(0, (parent.width - 4 * cellForm.cellWidth) / 3)
                Repeater {
                    model: 4
                    Rectangle {
                        id: cell
                        required property int index
                        readonly property bool current: digits.activeFocus
                                                        && Math.min(digits.text.length, 3) === cell.index
                        width: cellForm.cellWidth - 6
                        height: cellForm.cellHeight
                        radius: 12
                        color: Theme.surfaceContainer
                        border.width: cell.current ? Theme.fieldFocusedBorderWidth : 1
                        border.color: root.errorText.length > 0 ? Theme.error
                                    : cell.current ? Theme.tvFocusBorderColor : Theme.fieldBorderColor
                        Text {
                            anchors.centerIn: parent
                            text: cell.index < digits.text.length ? "\u2022" : ""
                            textFormat: Text.PlainText
                            font: Theme.titleLarge.font
                            color: Theme.text
                        }
                    }
                }
            }
            MouseArea {
                anchors.fill: parent
                onClicked: digits.forceActiveFocus(Qt.MouseFocusReason)
            }
        }
        Text {
            objectName: "profilePinError"
            visible: root.errorText.length > 0
            width: parent.width
            text: root.errorText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font: Theme.bodySmall.font
            color: Theme.error
            Accessible.role: Accessible.AlertMessage
            Accessible.name: root.errorText
        }
    }

    TvTextField {
        id: textForm
        visible: !root.cells
        focus: !root.cells
        width: root.width
        label: AppLocalizations.profilePinLabel
        hint: AppLocalizations.profilePinHint
        errorText: root.errorText
        obscureText: true
        maxLength: 4
        inputMethodHints: Qt.ImhDigitsOnly
        input.validator: RegularExpressionValidator { regularExpression: /[0-9]{0,4}/ }
        text: root.text
        onChanged: (value) => {
            root.text = value
            root.edited()
        }
        onSubmitted: (value) => root.submitted(value)
    }
}
