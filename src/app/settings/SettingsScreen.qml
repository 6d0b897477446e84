pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Ombrix.Runtime
import Ombrix.Kit

// "/settings": the settings reachable so far, one row per page.
Page {
    id: page
    // The router's entry: a map of the route's fields (RouterModel), so a var.
    property var entry: ({})
    property RouterModel router
    focus: true
    background: Rectangle { color: Theme.scaffoldBackground }

    header: OmbrixAppBar {
        title: AppLocalizations.settings
        canGoBack: page.router !== null && page.router.canPop
        onBackRequested: page.router.pop()
    }

    Flickable {
        anchors.fill: parent
        contentHeight: links.implicitHeight + 24
        boundsBehavior: Flickable.StopAtBounds
        Keys.onEscapePressed: if (page.router && page.router.canPop) page.router.pop()
        Keys.onBackPressed: if (page.router && page.router.canPop) page.router.pop()
        Keys.onUpPressed: { const next = page.Window.activeFocusItem ? page.Window.activeFocusItem.nextItemInFocusChain(false) : null; if (next) next.forceActiveFocus(Qt.BacktabFocusReason) }
        Keys.onDownPressed: { const next = page.Window.activeFocusItem ? page.Window.activeFocusItem.nextItemInFocusChain(true) : null; if (next) next.forceActiveFocus(Qt.TabFocusReason) }

        SettingsSection {
            id: links
            width: Math.min(parent.width, 840)
            x: (parent.width - width) / 2
            compactTop: true
            grouped: true
            Repeater {
                model: [
                    { "name": "sources", "location": "/settings/sources",
                      "title": AppLocalizations.settingsSourcesTitle, "subtitle": AppLocalizations.settingsSourcesSummary },
                    { "name": "appearance", "location": "/settings/appearance",
                      "title": AppLocalizations.settingsAppearanceTitle, "subtitle": AppLocalizations.settingsAppearanceSummary },
                    { "name": "about", "location": "/settings/about",
                      "title": AppLocalizations.settingsHelpTitle, "subtitle": AppLocalizations.settingsAboutSummary }
                ]
                delegate: SettingsNavRow {
                    // One object of the JS array above.
                    required property var modelData
                    required property int index
                    objectName: "settings-link-" + modelData.name
                    focus: index === 0
                    title: modelData.title
                    subtitle: modelData.subtitle
                    trailing: SettingsChevron {}
                    onTapped: page.router.push(modelData.location)
                }
            }
        }
    }
}
