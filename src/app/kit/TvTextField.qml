pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Ombrix.Runtime
import Ombrix.Kit

// The one text field of every form. Its label sits above the border as a
// caption (unless `floatingLabel`, `collapsed` or `borderless` keeps it
// inside as the placeholder); below the field the error, or else the help
// line, and with `maxLength` the counter. A password field hides its text
// behind bullets with a "Show"/"Hide" toggle. `changed` reports each user
// edit once per distinct text; `submitted` is Enter. The rules are
// TvTextFieldModel's.
//
// In TV mode the field is a read-only frame (no caret, no platform
// keyboard): Enter or a click opens the on-screen keyboard, whose "Done"
// replaces the text (and submits) and whose "Cancel" keeps it; a physical
// keyboard still types into the focused frame; a password always shows
// bullets there. With `textInputAction: "next"` the keyboard's "Done"
// moves focus on to the next field instead of submitting. `inputFormatters`
// shape typed and keyboard text in both modes.
//
//   TvTextField {
//       label: AppLocalizations.email
//       errorText: vm.emailError
//       onChanged: (text) => vm.emailEdited()
//       onSubmitted: (text) => password.forceActiveFocus()
//   }
FocusScope {
    id: root
    property string label
    property string hint
    property string helperText
    property string errorText
    property bool isPassword: false
    property bool obscureText: false
    property int maxLength: -1
    property bool floatingLabel: false
    property bool collapsed: false
    property bool borderless: false
    property bool autofocus: false
    // The on-screen keyboard's layout: "text", "number", "email" or "url";
    // capitals: "none", "words", "sentences" or "characters".
    property string keyboardType: "text"
    property string capitalization: "none"
    // On-screen keyboard: focus its Done key once the text is full.
    property bool focusDoneWhenFull: false
    // TV: open the on-screen keyboard as soon as the field shows.
    property bool autoOpenKeyboard: false
    // After the on-screen keyboard's "Done": "next" moves focus on to the
    // next field, any other action submits.
    property string textInputAction: "done"
    // Lines shown: 1, more, or 0 for no limit; more than one line makes the
    // TV frame (at least 120 high) and the keyboard's preview taller.
    property int maxLines: 1
    // A list of functions (text) => text applied in order to typed and
    // on-screen keyboard text; each sees the whole text as newly typed.
    property var inputFormatters: []
    readonly property bool multiLine: root.maxLines !== 1
    readonly property bool tv: FocusToolkit.tv
    readonly property OnScreenKeyboard keyboard: keyboardDialog
    property alias text: input.text
    property alias inputMethodHints: input.inputMethodHints
    property alias horizontalAlignment: input.horizontalAlignment
    property alias font: input.font
    // The editable field itself.
    readonly property alias input: input
    signal changed(string text)
    signal submitted(string text)

    implicitWidth: 280
    implicitHeight: column.implicitHeight

    Component.onCompleted: {
        rules.setBaseline(input.text)
        if (root.autofocus)
            (root.tv ? frame : input).forceActiveFocus()
        if (root.tv && root.autoOpenKeyboard)
            Qt.callLater(root.openKeyboard)
    }

    function openKeyboard() {
        if (!root.enabled || !root.tv) return
        keyboardDialog.openWith(input.text)
    }
    function applyFormatters(text: string): string {
        let value = text
        for (let i = 0; i < root.inputFormatters.length; ++i)
            value = String(root.inputFormatters[i](value))
        return value
    }
    // Text typed into the TV frame: formatted, then cut to the maximum.
    function setTypedText(text: string) {
        root.setText(rules.limited(root.applyFormatters(text)))
    }
    // A new text from the frame or the on-screen keyboard.
    function setText(text: string) {
        if (text === input.text) return
        input.text = text
        input.cursorPosition = text.length
        rules.report(text)
    }
    OnScreenKeyboard {
        id: keyboardDialog
        title: root.label.length > 0 ? root.label : root.hint
        keyboardType: root.keyboardType
        capitalization: root.capitalization
        maxLength: root.maxLength
        obscureText: rules.obscured
        focusDoneWhenFull: root.focusDoneWhenFull
        maxLines: root.maxLines
        onEntered: (text) => {
            root.setText(root.applyFormatters(text))
            frame.forceActiveFocus(Qt.OtherFocusReason)
            if (rules.doneMovesFocus) {
                const next = frame.nextItemInFocusChain(true)
                if (next && next !== frame)
                    next.forceActiveFocus(Qt.TabFocusReason)
            } else {
                root.submitted(input.text)
            }
        }
        onDismissed: frame.forceActiveFocus(Qt.OtherFocusReason)
    }

    TvTextFieldModel {
        id: rules
        label: root.label
        textInputAction: root.textInputAction
        floatingLabel: root.floatingLabel
        collapsed: root.collapsed
        borderless: root.borderless
        isPassword: root.isPassword
        obscureText: root.obscureText
        maxLength: root.maxLength
        onChanged: (text) => root.changed(text)
    }

    Column {
        id: column
        width: root.width
        spacing: 0

        Text {
            objectName: "tvTextFieldLabel"
            visible: rules.liftedLabel.length > 0
            width: parent.width
            text: rules.liftedLabel
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.family: Theme.labelLarge.font.family
            font.pointSize: Theme.labelLarge.font.pointSize
            font.weight: Font.DemiBold
            color: root.enabled ? Theme.onSurface : Theme.onSurfaceVariant
            Accessible.ignored: true
        }
        Item {
            width: 1
            height: 6
            visible: rules.liftedLabel.length > 0
        }

        // The border around the field and, beside its end, the password
        // toggle (a focus stop of its own, reached with Right or Tab).
        Item {
            width: parent.width
            implicitHeight: root.tv && root.multiLine ? Math.max(120, input.implicitHeight) : input.implicitHeight

            Rectangle {
                objectName: "tvTextFieldBorder"
                anchors.fill: parent
                radius: 12
                color: root.borderless ? "transparent" : Theme.surfaceContainer
                border.width: root.borderless ? 0 : frame.focused ? 2.5 : input.activeFocus ? Theme.fieldFocusedBorderWidth : 1
                border.color: root.errorText.length > 0 ? Theme.error
                            : input.activeFocus || frame.focused ? Theme.tvFocusBorderColor : Theme.fieldBorderColor
            }
            // TV: the read-only frame.
            TvFocusable {
                id: frame
                objectName: root.objectName.length > 0 ? root.objectName + "-frame" : "tvTextFieldFrame"
                visible: root.tv
                enabled: root.enabled && root.tv
                focus: root.tv
                anchors.fill: parent
                borderRadius: 12
                defaultDecoration: false
                opacity: root.enabled ? 1 : 0.6
                Behavior on opacity { NumberAnimation { duration: 150 } }
                Accessible.role: Accessible.EditableText
                Accessible.name: rules.liftedLabel.length > 0 ? rules.liftedLabel : root.label
                Accessible.passwordEdit: rules.obscured
                onSelect: root.openKeyboard()
                // A physical keyboard types into the frame.
                Keys.onPressed: (event) => {
                    if (FocusToolkit.logicalKey(event.key) === "Backspace") {
                        root.setTypedText(rules.backspaced(input.text))
                        event.accepted = true
                        return
                    }
                    // Control characters (Enter, Tab …) go on: Enter opens the keyboard.
                    if (!rules.typable(event.text)) return
                    root.setTypedText(input.text + event.text)
                    event.accepted = true
                }
                Text {
                    objectName: "tvTextFieldShown"
                    anchors.fill: parent
                    anchors.leftMargin: Theme.fieldPaddingHorizontal
                    anchors.rightMargin: Theme.fieldPaddingHorizontal
                    anchors.topMargin: root.multiLine ? Theme.fieldPaddingVertical : 0
                    anchors.bottomMargin: root.multiLine ? Theme.fieldPaddingVertical : 0
                    verticalAlignment: Text.AlignVCenter
                    horizontalAlignment: input.horizontalAlignment
                    text: input.text.length > 0 ? rules.frameText(input.text, rules.obscured) : (rules.insideLabel.length > 0 && root.hint.length === 0 ? rules.insideLabel : root.hint)
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    wrapMode: root.multiLine ? Text.Wrap : Text.NoWrap
                    maximumLineCount: root.maxLines > 0 ? root.maxLines : 10000
                    font: Theme.bodyLarge.font
                    color: input.text.length > 0 ? Theme.text : Theme.faintText
                }
            }
            T.TextField {
                id: input
                objectName: root.objectName.length > 0 ? root.objectName + "-input" : ""
                width: parent.width - (toggle.visible ? toggle.width + 4 : 0)
                implicitHeight: Math.max(48, contentHeight + topPadding + bottomPadding)
                focus: !root.tv
                // TV: the frame below shows the text.
                opacity: root.tv ? 0 : 1
                activeFocusOnTab: !root.tv
                enabled: root.enabled && !root.tv
                placeholderText: rules.insideLabel.length > 0 && root.hint.length === 0 ? rules.insideLabel : root.hint
                placeholderTextColor: Theme.faintText
                echoMode: rules.obscured ? TextInput.Password : TextInput.Normal
                passwordCharacter: "\u2022"
                maximumLength: root.maxLength >= 0 ? root.maxLength : 32767
                font: Theme.bodyLarge.font
                color: Theme.text
                selectionColor: Theme.primary
                selectedTextColor: Theme.onPrimary
                selectByMouse: true
                verticalAlignment: TextInput.AlignVCenter
                leftPadding: Theme.fieldPaddingHorizontal
                rightPadding: toggle.visible ? 4 : Theme.fieldPaddingHorizontal
                topPadding: Theme.fieldPaddingVertical
                bottomPadding: Theme.fieldPaddingVertical
                Accessible.name: rules.liftedLabel.length > 0 ? rules.liftedLabel : root.label
                Accessible.description: root.errorText.length > 0 ? root.errorText : root.helperText
                Accessible.passwordEdit: rules.obscured
                background: null

                // The template field keeps its placeholder text but draws none.
                Text {
                    objectName: "tvTextFieldPlaceholder"
                    x: input.leftPadding
                    y: input.topPadding
                    width: input.width - input.leftPadding - input.rightPadding
                    height: input.height - input.topPadding - input.bottomPadding
                    visible: input.length === 0 && input.preeditText.length === 0
                             && input.placeholderText.length > 0
                    text: input.placeholderText
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: input.font
                    color: input.placeholderTextColor
                    verticalAlignment: input.verticalAlignment
                    horizontalAlignment: input.effectiveHorizontalAlignment
                    Accessible.ignored: true
                }

                onTextEdited: {
                    const formatted = root.applyFormatters(input.text)
                    if (formatted !== input.text) {
                        input.text = formatted
                        input.cursorPosition = formatted.length
                    }
                    rules.report(input.text)
                }
                onAccepted: root.submitted(input.text)
            }
            TvFocusable {
                id: toggle
                objectName: root.objectName.length > 0 ? root.objectName + "-toggle" : ""
                // TV: the on-screen keyboard has its own reveal key.
                visible: rules.showToggle && !root.tv
                enabled: root.enabled
                anchors.right: parent.right
                anchors.rightMargin: 4
                anchors.verticalCenter: input.verticalCenter
                width: 40
                height: 40
                defaultDecoration: false
                onSelect: rules.toggleRevealed()
                Accessible.role: Accessible.Button
                Accessible.name: rules.toggleLabel
                Accessible.checkable: true
                Accessible.checked: rules.revealed

                Rectangle {
                    anchors.fill: parent
                    radius: width / 2
                    color: toggle.focused || hover.hovered ? Theme.surfaceContainerHighest : "transparent"
                    border.width: toggle.focused ? 2 : 0
                    border.color: Theme.tvFocusBorderColor
                }
                Text {
                    anchors.centerIn: parent
                    text: rules.toggleGlyph
                    textFormat: Text.PlainText
                    font: Theme.iconFont(20)
                    color: toggle.enabled ? Theme.mutedText : Theme.faintText
                    Accessible.ignored: true
                }
                HoverHandler {
                    id: hover
                }
                T.ToolTip {
                    visible: hover.hovered || toggle.focused
                    delay: hover.hovered ? 500 : 0
                    y: toggle.height + 4
                    text: rules.toggleLabel
                    padding: 8
                    contentItem: Text {
                        text: rules.toggleLabel
                        textFormat: Text.PlainText
                        font: Theme.bodySmall.font
                        color: Theme.text
                    }
                    background: Rectangle {
                        radius: 8
                        color: Theme.raisedHigh
                    }
                }
            }
        }

        Item {
            width: 1
            height: 6
            visible: below.visible
        }
        Item {
            id: below
            width: parent.width
            height: Math.max(message.implicitHeight, counter.implicitHeight)
            visible: message.text.length > 0 || counter.text.length > 0

            Text {
                id: message
                objectName: root.errorText.length > 0
                            ? (root.objectName.length > 0 ? root.objectName + "-error" : "")
                            : (root.objectName.length > 0 ? root.objectName + "-helper" : "")
                anchors.left: parent.left
                anchors.right: counter.left
                anchors.rightMargin: counter.text.length > 0 ? 8 : 0
                text: root.errorText.length > 0 ? root.errorText : root.helperText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                font: Theme.bodySmall.font
                color: root.errorText.length > 0 ? Theme.error : Theme.mutedText
                // The error is announced when it appears or changes.
                Accessible.role: root.errorText.length > 0 ? Accessible.AlertMessage : Accessible.StaticText
                Accessible.name: text
            }
            Text {
                id: counter
                objectName: "tvTextFieldCounter"
                anchors.right: parent.right
                text: rules.counterText(input.length)
                textFormat: Text.PlainText
                font: Theme.bodySmall.font
                color: Theme.mutedText
            }
        }
    }
}
