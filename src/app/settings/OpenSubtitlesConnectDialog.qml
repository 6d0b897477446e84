pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Ombrix.Runtime
import Ombrix.Domain
import Ombrix.Kit
import Ombrix.Auth
import Ombrix.Settings

// The OpenSubtitles connect dialog: user name and password, the required
// notes after an empty Connect, the login error, a help line, Cancel and
// Connect (a spinner while it runs; everything disabled meanwhile). Enter in
// the user name moves on, in the password it connects; Escape cancels.
OmbrixAlertDialog {
    id: dialog
    objectName: "openSubtitlesConnectDialog"
    required property OpenSubtitlesConnectDialogModel model

    glyph: PlayerGlyphs.subtitles
    title: AppLocalizations.openSubtitlesLogin
    closePolicy: dialog.model.submitting ? T.Popup.NoAutoClose
                                         : T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    Component.onCompleted: Qt.callLater(dialog.open)
    onOpened: username.forceActiveFocus()
    Connections {
        target: dialog.model
        function onAccepted() { dialog.accept() }
    }

    ColumnLayout {
        width: parent ? parent.width : 0
        spacing: 12
        TvTextField {
            id: username
            objectName: "openSubtitlesUsername"
            Layout.fillWidth: true
            label: AppLocalizations.username
            text: dialog.model.username
            enabled: !dialog.model.submitting
            textInputAction: "next"
            errorText: dialog.model.usernameMissing ? AppLocalizations.allFieldsRequired : ""
            onChanged: (text) => dialog.model.username = text
            onSubmitted: password.forceActiveFocus()
        }
        TvTextField {
            id: password
            objectName: "openSubtitlesPassword"
            Layout.fillWidth: true
            label: AppLocalizations.openSubtitlesPassword
            text: dialog.model.password
            isPassword: true
            obscureText: true
            enabled: !dialog.model.submitting
            errorText: dialog.model.passwordMissing ? AppLocalizations.allFieldsRequired : ""
            onChanged: (text) => dialog.model.password = text
            onSubmitted: dialog.model.submit()
        }
        AuthNotice {
            objectName: "openSubtitlesConnectError"
            Layout.fillWidth: true
            visible: dialog.model.connectError.length > 0
            message: dialog.model.connectError
            destructive: true
        }
        Text {
            Layout.fillWidth: true
            text: AppLocalizations.openSubtitlesLoginHelp
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.bodySmall.font
            color: Theme.mutedText
        }
    }

    actions: [
        OmbrixTextButton {
            objectName: "openSubtitlesCancel"
            text: AppLocalizations.cancel
            enabled: !dialog.model.submitting
            onClicked: dialog.reject()
        },
        OmbrixFilledButton {
            id: connectButton
            objectName: "openSubtitlesConnectButton"
            // TV: a dialog button like Cancel, its label in the accent
            // colour while it has the focus.
            styled: FocusToolkit.tv
            look: FocusToolkit.tv ? KitStyle.textButton
                                  : connectButton.kitRendering ? KitStyle.kitPrimary : KitStyle.filledButton
            foreground: !connectButton.enabled ? connectButton.look.disabledForeground
                        : FocusToolkit.tv && connectButton.activeFocus ? Theme.primary
                                                                        : connectButton.look.foreground
            text: AppLocalizations.openSubtitlesConnect
            enabled: !dialog.model.submitting
            busy: dialog.model.submitting
            onClicked: dialog.model.submit()
        }
    ]
}
