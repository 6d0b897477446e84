import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Home

// The page that says the content is being prepared, shown by the home page
// while the account's sources are read: a loading view in its regular size
// with `glyph` (the caller's icon). It keeps the start-up splash up, except
// while the start-up sync runs or shows its recap (they have views of their
// own).
Item {
    id: page
    property string glyph
    property AppContent appContent: (StartupGate?.content ?? null) as AppContent
    // Replaces the application's model (tests).
    property HomeContentLoadingModel model: ownModel

    HomeContentLoadingModel {
        id: ownModel
        content: page.appContent
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.scaffoldBackground
    }
    Flickable {
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, state.implicitHeight)
        boundsBehavior: Flickable.StopAtBounds
        LoadingState {
            id: state
            objectName: "homeContentLoadingState"
            width: parent.width
            height: Math.max(parent.height, implicitHeight)
            title: AppLocalizations.preparingContent
            subtitle: AppLocalizations.preparingContentSubtitle
            glyph: page.glyph
            horizontalPadding: Responsive.horizontalPadding(page.width)
            verticalPadding: 32
        }
    }
    Loader {
        objectName: "homeContentLoadingHold"
        active: page.visible && page.model.holdsSplash
        sourceComponent: StartupContentPending {}
    }
}
