import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Auth

// "/login": sign in, or create an account when the route asks for sign-up.
// Every rule, text and request is the model's.
AuthPage {
    id: page
    objectName: "loginScreen"
    // The router's entry (a map whose keys differ by route), read as it comes.
    property var entry: ({})
    property RouterModel router
    readonly property AppContent app: StartupGate.content as AppContent
    // One model for the page's life: the mode is read from the route once.
    property LoginViewModel model: null
    Component.onCompleted: {
        if (!page.model && page.app)
            page.model = page.app.createLoginModel(page, !!(page.entry.args && page.entry.args.signup))
    }
    mosaic: true
    maxFormWidth: 420

    // In TV mode the back key does not leave the page: it opens the TV-code
    // sign-in instead.
    BackStep {
        level: BackStep.Page
        active: FocusToolkit.tv
        onTriggered: if (page.router) page.router.go("/tv-login")
    }

    Loader {
        width: parent ? parent.width : 0
        active: page.model !== null
        focus: true
        sourceComponent: ColumnLayout {
            id: form
            readonly property LoginViewModel vm: page.model
            spacing: 0

            function submit() { form.vm.submit(emailField.text, passwordField.text) }

            Connections {
                target: form.vm
                function onFocusEmail() { emailField.forceActiveFocus() }
                function onFocusPassword() { passwordField.forceActiveFocus() }
                function onClearPassword() { passwordField.text = "" }
                function onScrollToTop() { page.scrollToTop() }
            }

            AuthLogoLockup { size: 36 }
            Item { implicitHeight: 28 }
            AuthHeading {
                Layout.fillWidth: true
                title: form.vm.title
                subtitle: form.vm.subtitle
            }
            Item { implicitHeight: 28 }
            TvTextField {
                id: emailField
                objectName: "login-email-field"
                Layout.fillWidth: true
                focus: true
                label: AppLocalizations.email
                errorText: form.vm.emailError
                enabled: !form.vm.submitting
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                onSubmitted: passwordField.forceActiveFocus()
                onChanged: form.vm.emailEdited()
            }
            Item { implicitHeight: 16 }
            TvTextField {
                id: passwordField
                objectName: "login-password-field"
                Layout.fillWidth: true
                label: AppLocalizations.password
                isPassword: true
                helperText: form.vm.passwordHelper
                errorText: form.vm.passwordError
                enabled: !form.vm.submitting
                inputMethodHints: Qt.ImhHiddenText | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                onSubmitted: form.submit()
                onChanged: form.vm.passwordEdited()
            }
            AuthTextButton {
                objectName: "forgot-password-link"
                Layout.alignment: Qt.AlignRight
                visible: form.vm.showForgotLink
                enabled: !form.vm.submitting
                text: AppLocalizations.forgotPasswordLink
                onClicked: form.vm.openPasswordReset(emailField.text)
            }
            Item { implicitHeight: 12 }
            RowLayout {
                objectName: "login-conflict-actions"
                visible: form.vm.showConflictActions
                spacing: 8
                AuthTextButton {
                    objectName: "login-conflict-login"
                    enabled: !form.vm.submitting
                    text: AppLocalizations.login
                    onClicked: form.vm.toggleMode(true)
                }
                AuthTextButton {
                    objectName: "login-conflict-forgot"
                    enabled: !form.vm.submitting
                    text: AppLocalizations.forgotPasswordLink
                    onClicked: form.vm.openPasswordReset(emailField.text)
                }
            }
            AuthNotice {
                objectName: "login-notice"
                Layout.fillWidth: true
                Layout.bottomMargin: 16
                visible: !form.vm.showConflictActions && form.vm.notice.length > 0
                destructive: true
                icon: "\u26A0"
                message: form.vm.notice
            }
            AuthPrimaryAction {
                objectName: "auth-submit"
                Layout.fillWidth: true
                label: form.vm.submitLabel
                loading: form.vm.submitting
                onClicked: form.submit()
            }
            Item { implicitHeight: 24 }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: Theme.hairline
            }
            Item { implicitHeight: 16 }
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                spacing: 4
                Text {
                    text: form.vm.togglePrompt
                    textFormat: Text.PlainText
                    font: Theme.bodyMedium.font
                    color: Theme.mutedText
                }
                AuthTextButton {
                    objectName: "auth-toggle-mode"
                    font.bold: true
                    enabled: !form.vm.submitting
                    text: form.vm.toggleLabel
                    onClicked: form.vm.toggleMode(false)
                }
            }
        }
    }
}
