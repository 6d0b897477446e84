import QtQuick
import Ombrix.Runtime
import Ombrix.Live

// The live home filling a plain page.
Rectangle {
    id: root
    required property LiveHomeModel home
    color: Theme.scaffoldBackground
    LiveHomeView {
        anchors.fill: parent
        model: root.home
        focus: true
    }
}
