pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Update

// "/settings/about": the page's title and, under it, the app-update status.
Page {
    id: page
    // The router's entry: a map of the route's fields (RouterModel), so a var.
    property var entry: ({})
    property RouterModel router
    property UpdateSectionModel model: UpdateSectionModel {
        content: StartupGate.content as AppContent
    }
    background: Rectangle { color: Theme.scaffoldBackground }

    header: OmbrixAppBar {
        title: page.entry.title !== undefined ? page.entry.title : ""
        titleObjectName: "aboutTitle"
        canGoBack: page.router !== null && page.router.canPop
        onBackRequested: page.router.pop()
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: column
            y: 24
            x: Math.max(0, (flick.width - width) / 2)
            width: Math.min(flick.width, 720)

            UpdateStatusSection {
                width: parent.width
                model: page.model
            }
        }
    }
}
