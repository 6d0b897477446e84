pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Search

// "/search": the page's discover card, and the page's own layer where the
// discover wizard opens (at entry when the route asks with "discover=1"),
// so a detail page opened from a suggestion covers both and Back comes back
// to the same results.
Page {
    id: page
    objectName: "searchScreen"
    // The router's entry: a map of the route's fields (RouterModel), so a var.
    property var entry: ({})
    property RouterModel router
    readonly property AppContent app: StartupGate.content as AppContent
    readonly property bool discoverAtEntry: page.entry.args !== undefined && page.entry.args.discover === true
    // Another page of the stack covers this one.
    readonly property bool covered: page.StackView.view !== null && page.StackView.status !== StackView.Active
    focus: true
    background: Rectangle { color: Theme.scaffoldBackground }

    function openDiscover() { layer.active = true }
    function leave() { if (page.router && !page.router.pop()) page.router.go("/home") }
    Keys.onEscapePressed: page.leave()
    Keys.onBackPressed: page.leave()
    Component.onCompleted: if (!layer.active) Qt.callLater(() => discoverCard.forceActiveFocus())

    header: OmbrixAppBar {
        title: AppLocalizations.search
        canGoBack: true
        onBackRequested: page.leave()
    }

    Column {
        x: 24
        y: 24
        width: page.width - 48
        spacing: 12
        DiscoverTypeCard {
            id: discoverCard
            objectName: "searchDiscoverCard"
            width: parent.width
            glyph: "\uE412"
            label: AppLocalizations.discoverCardTitle
            onActivated: page.openDiscover()
        }
        Text {
            width: parent.width
            text: AppLocalizations.discoverCardSubtitle
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 13 * Theme.textScale
            color: Theme.mutedText
        }
    }

    Loader {
        id: layer
        objectName: "searchDiscoverLayer"
        parent: page
        anchors.fill: parent
        z: 10
        active: page.discoverAtEntry
        focus: layer.active
        sourceComponent: DiscoverWizard {
            model: DiscoverWizardModel {
                content: page.app
                covered: page.covered
            }
            onClosed: {
                layer.active = false
                discoverCard.forceActiveFocus()
            }
        }
    }
}
