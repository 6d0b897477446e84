pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Ombrix.Runtime
import Ombrix.Kit

// The system's on-screen keyboard: a modal dialog of focusable keys for the
// remote control. It edits a copy of the field's text; "Done" hands it back
// (`entered(text)`), "Cancel", the back key or a click outside hand back
// nothing (`dismissed`). The arrows move between keys; a physical keyboard
// types into it too. The layout follows the field (number pad, capitals
// code, e-mail, URL, text; AZERTY letters in French).
//
//   OnScreenKeyboard { id: osk; title: "Name"; onEntered: (text) => field.text = text }
//   osk.openWith(field.text)
T.Dialog {
    id: root
    property string keyboardType: "text"
    property string capitalization: "none"
    property int maxLength: -1
    property bool obscureText: false
    property bool focusDoneWhenFull: false
    // Lines of the preview: 1, more, or 0 for no limit (then taller).
    property int maxLines: 1
    readonly property OnScreenKeyboardModel keyboard: keyboard
    signal entered(string text)
    signal dismissed()

    readonly property real screenWidth: T.Overlay.overlay ? T.Overlay.overlay.width : 0
    readonly property real screenHeight: T.Overlay.overlay ? T.Overlay.overlay.height : 0
    readonly property real keyHeight: keyboard.keyHeight(root.screenHeight)
    readonly property real rowGap: keyboard.rowGap(root.screenHeight)
    readonly property real keyGap: keyboard.keyGap(root.screenWidth)
    property bool confirmed: false

    function openWith(text: string) {
        keyboard.open(text)
        root.confirmed = false
        root.open()
    }

    objectName: "onScreenKeyboard"
    anchors.centerIn: T.Overlay.overlay
    modal: true
    dim: true
    focus: true
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    width: Math.min(keyboard.dialogWidth(root.screenWidth), root.screenWidth - 48)
    height: Math.min(implicitHeight, keyboard.dialogMaxHeight(root.screenHeight), root.screenHeight - 32)
    implicitHeight: column.implicitHeight + 2 * keyboard.marginVertical(root.screenHeight)
    padding: 0
    onOpened: Qt.callLater(() => {
        const first = keys.itemAt(0)
        if (first && first.firstKey) first.firstKey.forceActiveFocus(Qt.TabFocusReason)
    })
    // Told once it is closed (focus may then go back to the field).
    onClosed: root.confirmed ? root.entered(keyboard.value) : root.dismissed()

    OnScreenKeyboardModel {
        id: keyboard
        keyboardType: root.keyboardType
        capitalization: root.capitalization
        maxLength: root.maxLength
        obscureText: root.obscureText
        focusDoneWhenFull: root.focusDoneWhenFull
        onDoneFocusRequested: doneKey.forceActiveFocus(Qt.TabFocusReason)
    }
    function finish() {
        root.confirmed = true
        root.close()
    }

    T.Overlay.modal: Rectangle {
        color: KitStyle.barrier
    }
    background: Rectangle {
        color: KitStyle.dialogBackground
        radius: KitStyle.dialogRadius
    }
    // The back key closes it without a value.
    BackStep {
        active: root.opened
        onTriggered: root.close()
    }

    contentData: Flickable {
        id: scroller
        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: column.implicitHeight + 2 * keyboard.marginVertical(root.screenHeight)
        boundsBehavior: Flickable.StopAtBounds

        // Keys no key used: Backspace and typed characters edit the text.
        Keys.onPressed: (event) => {
            if (keyboard.physicalKey(event.key, event.text)) event.accepted = true
        }

        Column {
            id: column
            x: keyboard.marginHorizontal(root.screenWidth)
            y: keyboard.marginVertical(root.screenHeight)
            width: scroller.width - 2 * x
            spacing: 0

            Text {
                objectName: "onScreenKeyboardTitle"
                width: parent.width
                text: root.title.length > 0 ? root.title : AppLocalizations.keyboardInput
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: Theme.titleLarge.font
                color: Theme.text
            }
            Item { width: 1; height: 4 + root.rowGap }
            Rectangle {
                objectName: "onScreenKeyboardPreviewBox"
                width: parent.width
                height: Math.max(root.maxLines === 1 ? 40 : 84, preview.implicitHeight + 16)
                radius: 8
                color: Theme.surfaceContainer
                border.width: 1
                border.color: Theme.fieldBorderColor
                Text {
                    id: preview
                    objectName: "onScreenKeyboardPreview"
                    anchors.left: parent.left
                    anchors.right: counter.left
                    anchors.margins: 12
                    anchors.verticalCenter: parent.verticalCenter
                    text: keyboard.preview
                    textFormat: Text.PlainText
                    wrapMode: root.maxLines === 1 ? Text.NoWrap : Text.Wrap
                    maximumLineCount: root.maxLines > 0 ? root.maxLines : 10000
                    elide: root.maxLines === 1 ? Text.ElideLeft : Text.ElideRight
                    font: Theme.titleLarge.font
                    color: Theme.text
                }
                Text {
                    id: counter
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    text: keyboard.counter
                    textFormat: Text.PlainText
                    font: Theme.bodySmall.font
                    color: Theme.mutedText
                }
            }
            Item { width: 1; height: root.rowGap + 2 }

            Repeater {
                id: keys
                model: keyboard.rows
                delegate: Row {
                    id: keyRow
                    // A row of the layout: its key labels (a list of strings).
                    required property var modelData
                    required property int index
                    readonly property list<string> labels: keyRow.modelData
                    readonly property Item firstKey: rowKeys.count > 0 ? rowKeys.itemAt(0) : null
                    objectName: "onScreenKeyboardRow-" + keyRow.index
                    width: column.width
                    height: root.keyHeight + root.rowGap
                    spacing: root.keyGap
                    Repeater {
                        id: rowKeys
                        model: keyRow.labels
                        delegate: OnScreenKeyboardKey {
                            required property string modelData
                            objectName: "key-" + modelData
                            label: modelData
                            keyHeight: root.keyHeight
                            width: (keyRow.width - (keyRow.labels.length - 1) * root.keyGap) / keyRow.labels.length
                            height: root.keyHeight
                            onPressed: keyboard.append(label)
                        }
                    }
                }
            }

            Row {
                id: editing
                width: parent.width
                height: root.keyHeight + root.rowGap
                spacing: root.keyGap
                readonly property real unit: (width - (editing.visibleChildren.length - 1) * root.keyGap)
                                             / (keyboard.numeric ? 4 : 9)
                OnScreenKeyboardKey {
                    objectName: "key-case"
                    visible: !keyboard.numeric
                    label: keyboard.caseLabel
                    keyHeight: root.keyHeight
                    width: 2 * editing.unit
                    height: root.keyHeight
                    onPressed: keyboard.toggleCase()
                }
                OnScreenKeyboardKey {
                    objectName: "key-space"
                    visible: !keyboard.numeric
                    label: AppLocalizations.keyboardSpace
                    keyHeight: root.keyHeight
                    width: 3 * editing.unit
                    height: root.keyHeight
                    onPressed: keyboard.append(" ")
                }
                OnScreenKeyboardKey {
                    objectName: "key-backspace"
                    label: "\u232B"
                    keyHeight: root.keyHeight
                    width: 2 * editing.unit
                    height: root.keyHeight
                    onPressed: keyboard.backspace()
                }
                OnScreenKeyboardKey {
                    objectName: "key-clear"
                    label: AppLocalizations.keyboardClear
                    keyHeight: root.keyHeight
                    width: 2 * editing.unit
                    height: root.keyHeight
                    onPressed: keyboard.clear()
                }
            }

            Row {
                id: actions
                width: parent.width
                height: root.keyHeight
                spacing: root.keyGap
                readonly property int count: root.obscureText ? 3 : 2
                readonly property real unit: (width - (actions.count - 1) * root.keyGap) / actions.count
                OnScreenKeyboardKey {
                    objectName: "key-reveal"
                    visible: root.obscureText
                    label: keyboard.revealed ? AppLocalizations.hide : AppLocalizations.show
                    keyHeight: root.keyHeight
                    width: actions.unit
                    height: root.keyHeight
                    onPressed: keyboard.toggleRevealed()
                }
                OnScreenKeyboardKey {
                    objectName: "key-cancel"
                    label: AppLocalizations.cancel
                    keyHeight: root.keyHeight
                    width: actions.unit
                    height: root.keyHeight
                    onPressed: root.close()
                }
                OnScreenKeyboardKey {
                    id: doneKey
                    objectName: "key-done"
                    label: AppLocalizations.keyboardDone
                    keyHeight: root.keyHeight
                    width: actions.unit
                    height: root.keyHeight
                    onPressed: root.finish()
                }
            }
        }
    }
}
