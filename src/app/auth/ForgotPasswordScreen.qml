import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Auth

// "/forgot-password": asks for a reset link, then says to check the inbox.
AuthPage {
    id: page
    objectName: "forgotPasswordScreen"
    // The router's entry (a map whose keys differ by route), read as it comes.
    property var entry: ({})
    property RouterModel router
    readonly property AppContent app: StartupGate.content as AppContent
    property ForgotPasswordViewModel model: null
    Component.onCompleted: {
        if (!page.model && page.app)
            page.model = page.app.createForgotPasswordModel(page, page.entry.args ? page.entry.args.email : undefined)
    }
    mosaic: false
    maxFormWidth: 420

    Loader {
        width: parent ? parent.width : 0
        active: page.model !== null
        focus: true
        sourceComponent: ColumnLayout {
            id: form
            readonly property ForgotPasswordViewModel vm: page.model
            spacing: 0

            function submit() { form.vm.submit(emailField.text) }

            Connections {
                target: form.vm
                function onFocusEmail() { emailField.forceActiveFocus() }
                // After the next frame: the notice exists by then.
                function onFocusMessage() { Qt.callLater(form.focusMessage) }
            }
            function focusMessage() {
                if (form.vm.sent) successNotice.forceActiveFocus()
                else if (errorNotice.visible) errorNotice.forceActiveFocus()
            }

            AuthLogoLockup { size: 36 }
            Item { implicitHeight: 28 }
            AuthHeading {
                Layout.fillWidth: true
                title: AppLocalizations.forgotPasswordTitle
                subtitle: form.vm.sent ? "" : AppLocalizations.forgotPasswordInstructions
            }
            Item { implicitHeight: 28 }
            TvTextField {
                id: emailField
                objectName: "forgot-password-email"
                Layout.fillWidth: true
                visible: !form.vm.sent
                focus: true
                label: AppLocalizations.email
                text: form.vm.initialEmail
                errorText: form.vm.emailError
                enabled: !form.vm.submitting
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                onSubmitted: form.submit()
                onChanged: form.vm.edited()
            }
            AuthNotice {
                id: errorNotice
                objectName: "forgot-password-error"
                Layout.fillWidth: true
                Layout.topMargin: 16
                visible: !form.vm.sent && form.vm.failureText.length > 0
                destructive: true
                icon: "\u26A0"
                message: form.vm.failureText
            }
            AuthPrimaryAction {
                objectName: "forgot-password-submit"
                Layout.fillWidth: true
                Layout.topMargin: 20
                visible: !form.vm.sent
                label: AppLocalizations.forgotPasswordSendLink
                loading: form.vm.submitting
                onClicked: form.submit()
            }
            AuthNotice {
                id: successNotice
                objectName: "forgot-password-success"
                Layout.fillWidth: true
                visible: form.vm.sent
                icon: "\u2713"
                message: AppLocalizations.forgotPasswordSuccess
            }
            AuthTextButton {
                objectName: "forgot-password-back"
                Layout.topMargin: 16
                text: (Qt.application.layoutDirection === Qt.RightToLeft ? "\u2192 " : "\u2190 ")
                      + AppLocalizations.forgotPasswordBackToLogin
                onClicked: form.vm.back()
            }
        }
    }
}
