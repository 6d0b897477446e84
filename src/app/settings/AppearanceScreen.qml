import QtQuick
import QtQuick.Controls
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Settings

// The "/settings/appearance" page: the visual theme selector under the
// page's title.
Page {
    id: page
    // The router's entry: a map of the route's fields (RouterModel), so a var.
    property var entry: ({})
    property RouterModel router
    readonly property AppContent app: StartupGate.content as AppContent
    // The selector's model; given directly where no application content runs.
    property VisualThemeSelectorModel model: null
    // How far the page is scrolled.
    property alias scrollY: scroller.contentY
    Component.onCompleted: if (!page.model && page.app) page.model = page.app.createVisualThemeSelector(page)
    background: Rectangle { color: Theme.scaffoldBackground }

    header: OmbrixAppBar {
        title: AppLocalizations.appearance
        titleObjectName: "appearanceTitle"
        canGoBack: page.router !== null && page.router.canPop
        onBackRequested: page.router.pop()
    }

    Flickable {
        id: scroller
        objectName: "appearanceScroller"
        anchors.fill: parent
        contentWidth: width
        contentHeight: selector.implicitHeight + 24
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        VisualThemeSelector {
            id: selector
            objectName: "visualThemeSelector"
            visible: page.model !== null
            width: scroller.width
            y: 8
            model: page.model
        }
    }
}
