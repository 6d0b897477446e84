import QtQuick
import Ombrix.Runtime
import Ombrix.Live

// The guide grid filling a plain page, focused.
Rectangle {
    id: root
    required property LiveEpgGridModel grid
    color: Theme.scaffoldBackground
    LiveEpgGrid {
        anchors.fill: parent
        model: root.grid
        focus: true
    }
}
