import QtQuick
import Ombrix.Auth

// The sign-in page with an address and a password typed, whose e-mail and
// password fields' on-screen keyboards the screenshots open (TV mode).
Item {
    id: root
    property LoginViewModel model
    property Item emailField: null
    // What the screenshots open: the field's keyboard, on its text.
    readonly property QtObject emailKeyboard: QtObject {
        function open() { if (root.emailField) root.emailField.openKeyboard() }
    }
    property Item passwordField: null
    readonly property QtObject passwordKeyboard: QtObject {
        function open() { if (root.passwordField) root.passwordField.openKeyboard() }
    }

    function find(item, name) {
        if (item.objectName === name) return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = root.find(item.children[i], name)
            if (found) return found
        }
        return null
    }

    LoginScreen {
        id: screen
        anchors.fill: parent
        model: root.model
    }
    Component.onCompleted: Qt.callLater(() => {
        const field = root.find(screen, "login-email-field")
        if (!field) return
        field.text = "ada@example.com"
        root.emailField = field
        const password = root.find(screen, "login-password-field")
        if (!password) return
        password.text = "secret"
        root.passwordField = password
    })
}
