import QtQuick
import Ombrix.Domain

// The player over a page, with a stage step the shooter runs once the view
// is up (it hides the controls the pointer brought up, where a shot wants
// them hidden).
Item {
    id: root
    required property PersistentPlayerPresentation presentation
    required property QtObject stage

    PlayerOverPage {
        anchors.fill: parent
        presentation: root.presentation
    }
}
