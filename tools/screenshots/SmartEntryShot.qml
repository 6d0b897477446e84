import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.SmartSearch

// The smart search entry tile and its pitch, and the compact button, on the
// search page's background.
Rectangle {
    color: Theme.scaffoldBackground
    Column {
        anchors.centerIn: parent
        width: Math.min(680, parent.width - 48)
        spacing: 32
        SmartSearchEntry { width: parent.width }
        SmartSearchButton { anchors.horizontalCenter: parent.horizontalCenter }
    }
}
