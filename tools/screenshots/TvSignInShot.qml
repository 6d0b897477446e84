import QtQuick
import Ombrix.Auth

// The sign-in page with an address typed, whose e-mail field's on-screen
// keyboard the screenshots open (TV mode).
Item {
    id: root
    property LoginViewModel model
    property Item emailField: null
    // What the screenshots open: the field's keyboard, on its text.
    readonly property QtObject emailKeyboard: QtObject {
        function open() { if (root.emailField) root.emailField.openKeyboard() }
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
    })
}
