import QtQuick
import QtQuick.Controls
import Ombrix.Core

// A text field with the sign-in family's decoration: the label, the field,
// then the error (or else the help line), each at most 3 lines. The hint
// shows while the field is empty; its line stays reserved when hidden.
FocusScope {
    id: root
    property string label
    property string errorText
    property string helperText
    property string hintText
    property alias text: field.text
    property alias echoMode: field.echoMode
    property alias inputMethodHints: field.inputMethodHints
    readonly property alias field: field
    signal accepted()
    signal edited()

    implicitHeight: column.implicitHeight
    activeFocusOnTab: true

    Column {
        id: column
        width: root.width
        spacing: 6

        Text {
            text: root.label
            textFormat: Text.PlainText
            font: Theme.labelLarge.font
            color: root.errorText.length > 0 ? Theme.error : field.activeFocus ? Theme.primary : Theme.mutedText
        }
        TextField {
            id: field
            objectName: root.objectName.length > 0 ? root.objectName + "-input" : ""
            width: root.width
            focus: true
            enabled: root.enabled
            placeholderText: root.hintText
            font: Theme.bodyLarge.font
            color: Theme.text
            selectByMouse: true
            leftPadding: Theme.fieldPaddingHorizontal
            rightPadding: Theme.fieldPaddingHorizontal
            topPadding: Theme.fieldPaddingVertical
            bottomPadding: Theme.fieldPaddingVertical
            Accessible.name: root.label
            Accessible.description: root.errorText.length > 0 ? root.errorText : root.helperText
            background: Rectangle {
                radius: 12
                color: Theme.surfaceContainer
                border.width: field.activeFocus ? Theme.fieldFocusedBorderWidth : 1
                border.color: root.errorText.length > 0 ? Theme.error
                            : field.activeFocus ? Theme.focusColor : Theme.fieldBorderColor
            }
            onAccepted: root.accepted()
            onTextEdited: root.edited()
        }
        Text {
            objectName: root.objectName.length > 0 ? root.objectName + "-error" : ""
            width: root.width
            visible: root.errorText.length > 0
            text: root.errorText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            font: Theme.bodySmall.font
            color: Theme.error
        }
        Text {
            objectName: root.objectName.length > 0 ? root.objectName + "-helper" : ""
            width: root.width
            visible: root.errorText.length === 0 && root.helperText.length > 0
            text: root.helperText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            font: Theme.bodySmall.font
            color: Theme.mutedText
        }
    }
}
