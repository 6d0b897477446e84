import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Kit

// Two TV text fields whose on-screen keyboards the screenshots open: a name
// (the letter layout) and a short capitals-only code (the code layout).
Rectangle {
    id: root
    color: Theme.scaffoldBackground
    readonly property QtObject lettersKeyboard: name.keyboard
    readonly property QtObject codeKeyboard: code.keyboard
    Column {
        x: 48; y: 48
        spacing: 24
        TvTextField {
            id: name
            width: 480
            label: "Profile name"
            text: "Ana"
            maxLength: 20
        }
        TvTextField {
            id: code
            width: 480
            label: "Pairing code"
            capitalization: "characters"
            maxLength: 8
            text: "K7Q"
        }
    }
}
