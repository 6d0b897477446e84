import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.SmartSearch

// The compact way into smart search: the mark as an icon button.
SmartFocus {
    id: root
    objectName: "smartSearchButton"
    signal openRequested()
    width: 48
    height: 48
    dark: Theme.dark
    radius: 28
    onActivated: root.openRequested()
    OmbrixIconButton {
        objectName: "smart-search-entry"
        anchors.fill: parent
        focusPolicy: root.tv ? Qt.NoFocus : Qt.StrongFocus
        label: AppLocalizations.smartSearchTitle
        onClicked: root.openRequested()
        SmartMark {
            anchors.centerIn: parent
            width: 23; height: 23
            dark: root.dark
        }
    }
}
