import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Lists

// The list dialogs over a plain page, for the screenshots: `which` names
// the one opened ("form", "menu", "menuTv", "delete", "share" or "reorder").
Rectangle {
    id: root
    property ListActionsModel actions: null
    property CustomListDetailModel detail: null
    property ListReorderModel reorder: null
    property string which: "form"
    color: Theme.scaffoldBackground

    ListActionsHost {
        id: host
        anchors.fill: parent
        actions: root.actions
    }
    Loader {
        active: root.which === "share"
        id: shareLoader
        sourceComponent: ShareListDialog {
            model: root.detail
        }
    }
    Loader {
        active: root.which === "reorder"
        id: reorderLoader
        sourceComponent: ListReorderScreen {
            model: root.reorder
        }
    }
    // Popups open once the page is in its window.
    Timer {
        id: opener
        interval: 50
        running: true
        onTriggered: {
            if (root.which === "form") root.actions.create()
            else if (root.which === "menu") host.menuSheet.open()
            else if (root.which === "menuTv") host.menuDialog.open()
            else if (root.which === "delete") host.deleteDialog.open()
            else if (root.which === "share" && shareLoader.item) shareLoader.item.open()
            else if (root.which === "reorder" && reorderLoader.item) reorderLoader.item.open()
        }
    }
}
