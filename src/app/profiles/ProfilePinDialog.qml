pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Profiles

// The PIN dialog of a PIN-protected profile (`model`): unlock with the PIN,
// or after "Forgot PIN?" reset it with the account password. Every button
// waits while a request runs. Escape or a click outside dismisses it.
OmbrixAlertDialog {
    id: dialog
    objectName: "profilePinDialog"
    required property ProfilePinDialogModel model
    property string pin
    property string password

    maxWidth: dialog.model.resetMode ? 360 + 2 * ModalLayout.dialogPadding : 384
    title: dialog.model.resetMode ? AppLocalizations.profilePinResetTitle : ""
    readonly property bool resetMode: dialog.model.resetMode
    onOpened: Qt.callLater(dialog.focusEntry)
    // Reset mode starts on the new PIN.
    onResetModeChanged: if (dialog.opened) Qt.callLater(dialog.focusEntry)
    function focusEntry() {
        if (dialog.model.resetMode)
            newPinField.forceActiveFocus(Qt.TabFocusReason)
        else
            pinField.forceActiveFocus(Qt.TabFocusReason)
    }
    onClosed: dialog.model.dismiss()

    Connections {
        target: dialog.model
        function onPinCleared() {
            dialog.pin = ""
            pinField.text = ""
        }
        function onFinished() { dialog.close() }
        // Once the buttons are enabled again (after the frame).
        function onRefused() { Qt.callLater(dialog.focusEntry) }
    }

    actions: [
        OmbrixTextButton {
            objectName: "profilePinCancel"
            visible: dialog.model.resetMode
            enabled: !dialog.model.submitting
            text: AppLocalizations.cancel
            onClicked: dialog.model.cancel()
        },
        OmbrixFilledButton {
            objectName: "profilePinConfirmReset"
            visible: dialog.model.resetMode
            enabled: !dialog.model.submitting
            busy: dialog.model.submitting
            text: AppLocalizations.confirm
            onClicked: dialog.model.submit(dialog.pin, dialog.password)
        }
    ]

    // Unlock: the avatar with its lock badge, "Enter PIN" and the name.
    Column {
        visible: !dialog.model.resetMode
        width: parent.width
        spacing: 8

        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 56
            height: 56
            ProfileAvatarWidget {
                anchors.fill: parent
                size: 56
                cornerRadius: 16
                value: dialog.model.avatarValue
                hasValue: dialog.model.hasAvatarValue
                name: dialog.model.profileName
            }
            Rectangle {
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: -4
                width: 22
                height: 22
                radius: 11
                color: Theme.primary
                border.width: 2
                border.color: KitStyle.dialogBackground
                Accessible.ignored: true
                OmbrixIcon {
                    anchors.centerIn: parent
                    glyph: Glyphs.lockKeyhole
                    size: 12
                    color: Theme.onPrimary
                }
            }
        }
        Text {
            objectName: "profilePinTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: AppLocalizations.enterProfilePin
            textFormat: Text.PlainText
            font.family: Theme.titleLarge.font.family
            font.weight: Theme.titleLarge.font.weight
            font.pixelSize: 22
            color: Theme.text
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: dialog.model.profileName
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: Theme.bodyMedium.font
            color: Theme.mutedText
        }
        Item { width: 1; height: 8 }
        ProfilePinField {
            id: pinField
            objectName: "profilePinField"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(224, parent.width)
            enabled: !dialog.model.submitting
            autofocus: !dialog.model.resetMode
            onTextChanged: dialog.pin = pinField.text
            onEdited: dialog.model.edited()
            errorText: dialog.model.error
            onSubmitted: dialog.model.submit(dialog.pin, "")
        }
        OmbrixFilledButton {
            objectName: "profilePinConfirm"
            width: parent.width
            enabled: !dialog.model.submitting
            busy: dialog.model.submitting
            text: AppLocalizations.confirm
            Accessible.name: AppLocalizations.confirm
            onClicked: dialog.model.submit(dialog.pin, "")
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8
            OmbrixTextButton {
                objectName: "profilePinCancelUnlock"
                enabled: !dialog.model.submitting
                text: AppLocalizations.cancel
                onClicked: dialog.model.cancel()
            }
            OmbrixTextButton {
                objectName: "profilePinForgot"
                enabled: !dialog.model.submitting
                text: AppLocalizations.profilePinForgot
                onClicked: dialog.model.forgotPin()
            }
        }
    }

    // Reset: the account password and the new PIN.
    Column {
        visible: dialog.model.resetMode
        width: parent.width
        spacing: 12

        Text {
            width: parent.width
            text: AppLocalizations.profilePinResetInstructions
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.bodyMedium.font
            color: Theme.onSurface
        }
        TvTextField {
            id: passwordField
            objectName: "profilePinPassword"
            width: parent.width
            enabled: !dialog.model.submitting
            label: AppLocalizations.password
            isPassword: true
            obscureText: true
            text: dialog.password
            onChanged: (value) => {
                dialog.password = value
                dialog.model.edited()
            }
            onSubmitted: newPinField.forceActiveFocus(Qt.TabFocusReason)
        }
        OmbrixTextButton {
            objectName: "profilePinForgotPassword"
            enabled: !dialog.model.submitting
            text: AppLocalizations.forgotPasswordLink
            onClicked: dialog.model.forgotPassword()
        }
        TvTextField {
            id: newPinField
            objectName: "profilePinNewPin"
            width: parent.width
            enabled: !dialog.model.submitting
            label: AppLocalizations.profilePinLabel
            hint: AppLocalizations.profilePinHint
            errorText: dialog.model.error
            obscureText: true
            maxLength: 4
            inputMethodHints: Qt.ImhDigitsOnly
            input.validator: RegularExpressionValidator { regularExpression: /[0-9]{0,4}/ }
            text: dialog.pin
            onChanged: (value) => {
                dialog.pin = value
                dialog.model.edited()
            }
            onSubmitted: dialog.model.submit(dialog.pin, dialog.password)
        }
    }
}
