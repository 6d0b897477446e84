import QtQuick
import Ombrix.Runtime
import Ombrix.App
import Ombrix.Update

// A navigation icon with the update dot: put the icon inside
// (`UpdateBadge { OmbrixSymbolIcon { symbol: Symbols.Settings } }`). The dot
// shows only while an update is available.
Item {
    id: badge
    property UpdateBadgeModel model: UpdateBadgeModel {
        content: StartupGate.content as AppContent
    }
    default property alias icon: holder.data
    readonly property bool dotVisible: badge.model !== null && badge.model.dotVisible

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item {
        id: holder
        anchors.fill: parent
    }

    Rectangle {
        objectName: "updateBadgeDot"
        visible: badge.dotVisible
        width: 8
        height: 8
        radius: 4
        color: Theme.error
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.rightMargin: -2
        anchors.topMargin: -2
    }
}
