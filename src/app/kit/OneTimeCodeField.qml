pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime

// A six-character one-time code in cells: two groups of three with a short
// divider between them, each cell one character, the error text centred
// under them (read out as it changes). Typing, pasting (the standard copy
// and paste keys) and Backspace edit a hidden line, whose every edit is
// offered to `edit(text)`, which returns the text to keep (the caller's
// formatters); Enter submits. `cellWidth` and `cellHeight` come from the
// caller's sizing rules.
FocusScope {
    id: root
    property string text
    property string errorText
    property string accessibleName
    property real cellWidth: 44
    property real cellHeight: 48
    // A function, (text) => the text kept.
    property var edit: (value) => value
    signal submitted()

    readonly property int length: 6
    readonly property real dividerWidth: 20
    implicitWidth: root.length * root.cellWidth + root.dividerWidth
    implicitHeight: column.implicitHeight
    activeFocusOnTab: true

    Column {
        id: column
        width: root.width
        spacing: 8

        Item {
            width: parent.width
            height: root.cellHeight

            TextInput {
                id: input
                objectName: "oneTimeCodeInput"
                anchors.fill: parent
                opacity: 0
                focus: true
                enabled: root.enabled
                cursorVisible: false
                maximumLength: 64
                inputMethodHints: Qt.ImhUppercaseOnly | Qt.ImhNoPredictiveText | Qt.ImhPreferUppercase
                text: root.text
                onTextEdited: {
                    const kept = root.edit(input.text)
                    root.text = kept
                    if (input.text !== kept) input.text = kept
                }
                onAccepted: root.submitted()
                Accessible.role: Accessible.EditableText
                Accessible.name: root.accessibleName
            }

            Row {
                id: cells
                anchors.horizontalCenter: parent.horizontalCenter
                Repeater {
                    model: 2
                    Row {
                        id: group
                        required property int index
                        Item {
                            visible: group.index === 1
                            width: root.dividerWidth
                            height: root.cellHeight
                            Rectangle {
                                anchors.centerIn: parent
                                width: 8
                                height: 2
                                radius: 1
                                color: Theme.mutedText
                            }
                        }
                        Rectangle {
                            objectName: "oneTimeCodeGroup-" + group.index
                            width: 3 * root.cellWidth
                            height: root.cellHeight
                            radius: 10
                            color: Theme.surfaceContainer
                            border.width: 1
                            border.color: root.errorText.length > 0 ? Theme.error : Theme.fieldBorderColor
                            opacity: root.enabled ? 1 : 0.5
                            Row {
                                Repeater {
                                    model: 3
                                    Item {
                                        id: cell
                                        required property int index
                                        readonly property int position: group.index * 3 + cell.index
                                        readonly property bool current: input.activeFocus
                                            && Math.min(root.text.length, root.length - 1) === cell.position
                                        width: root.cellWidth
                                        height: root.cellHeight
                                        Rectangle {
                                            visible: cell.index > 0
                                            width: 1
                                            height: parent.height
                                            color: Theme.fieldBorderColor
                                        }
                                        Rectangle {
                                            anchors.fill: parent
                                            anchors.margins: 1
                                            visible: cell.current
                                            radius: 9
                                            color: "transparent"
                                            border.width: Theme.fieldFocusedBorderWidth
                                            border.color: Theme.tvFocusBorderColor
                                        }
                                        Text {
                                            objectName: "oneTimeCodeCell-" + cell.position
                                            anchors.centerIn: parent
                                            text: root.text.charAt(cell.position)
                                            textFormat: Text.PlainText
                                            font.family: Theme.titleLarge.font.family
                                            font.pixelSize: 18 * Theme.textScale
                                            font.weight: Font.DemiBold
                                            color: Theme.text
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
            MouseArea {
                anchors.fill: parent
                onClicked: input.forceActiveFocus(Qt.MouseFocusReason)
            }
        }
        Text {
            objectName: "oneTimeCodeError"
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
}
