pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Settings

// The about page's version line, centred, 24 above and below, in the small
// body style at half opacity. Taps count (see VersionEasterEgg).
Item {
    id: root
    property AppContent app
    property VersionEasterEgg injected: null
    readonly property VersionEasterEgg model: root.injected !== null ? root.injected : own
    implicitHeight: line.implicitHeight + 48

    VersionEasterEgg {
        id: own
        content: root.injected === null ? root.app : null
    }
    Text {
        id: line
        objectName: "versionLine"
        anchors.centerIn: parent
        text: root.model.text
        textFormat: Text.PlainText
        font: Theme.bodySmall.font
        color: Theme.onSurface
        opacity: 0.5
    }
    MouseArea {
        anchors.fill: line
        anchors.margins: -8
        onClicked: root.model.tap()
    }
}
