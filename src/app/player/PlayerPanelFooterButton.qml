import QtQuick
import Ombrix.Domain
import Ombrix.Kit

// A text button of the player panel's footer. Enter, keypad Enter, Space
// and a remote's Select key press it, as they press every player control.
OmbrixTextButton {
    id: button
    required property PlayerInput input

    Keys.onPressed: (event) => {
        if (button.input.isActivationKey(event.key)) {
            event.accepted = true
            if (!event.isAutoRepeat)
                button.clicked()
        }
    }
}
