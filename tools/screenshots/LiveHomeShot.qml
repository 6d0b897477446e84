import QtQuick
import Ombrix.Runtime
import Ombrix.Live

// The live home filling a plain page, at the page offset given (the view
// restores the stored one, kept within its range).
Rectangle {
    id: root
    required property LiveHomeModel home
    property real pageOffset: -1
    Component.onCompleted: if (root.pageOffset >= 0) LiveScrollOffsets.record("live-discovery-scroll", root.pageOffset)
    Component.onDestruction: LiveScrollOffsets.forget("live-discovery-scroll")
    color: Theme.scaffoldBackground
    LiveHomeView {
        anchors.fill: parent
        model: root.home
        focus: true
    }
}
