pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Settings

// "/settings/search": the search field above the matching settings, 800
// wide at most. Typing filters and ranks the catalogue; Down moves from
// the field into the results; Enter or a click opens a setting's page on
// top of the search (back returns here with the query kept).
Page {
    id: page
    // The router's entry: a map of the route's fields (RouterModel), so a var.
    property var entry: ({})
    property RouterModel router
    readonly property AppContent app: StartupGate.content as AppContent
    property SettingsSearchModel model: SettingsSearchModel {
        content: page.app
    }
    focus: true
    background: Rectangle { color: Theme.scaffoldBackground }

    Binding {
        target: page.model
        property: "compactLayout"
        value: !Responsive.isLargeScreen(page.width)
    }

    function goBack() {
        if (page.router && page.router.canPop) page.router.pop()
    }

    header: OmbrixAppBar {
        title: AppLocalizations.settingsSearch
        titleObjectName: "settingsSearchTitle"
        canGoBack: page.router !== null && page.router.canPop
        onBackRequested: page.goBack()
    }

    FocusScope {
        id: body
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, 800)
        focus: true
        Keys.onEscapePressed: page.goBack()
        Keys.onBackPressed: page.goBack()

        RowLayout {
            id: fieldRow
            x: 16
            y: 8
            width: body.width - 32
            spacing: 8
            OmbrixIcon {
                glyph: Glyphs.search
                size: 20
                color: Theme.mutedText
                Layout.alignment: Qt.AlignVCenter
            }
            TvTextField {
                id: field
                objectName: "settingsSearchField"
                Layout.fillWidth: true
                focus: !FocusToolkit.tv
                autofocus: !FocusToolkit.tv
                label: AppLocalizations.settingsSearch
                hint: AppLocalizations.settingsSearchHint
                floatingLabel: true
                capitalization: "none"
                textInputAction: "search"
                text: page.model.query
                onTextChanged: page.model.query = field.text
                Keys.onDownPressed: if (results.count > 0) results.itemAtIndex(0).forceActiveFocus(Qt.TabFocusReason)
            }
            OmbrixIconButton {
                objectName: "settingsSearchClear"
                visible: page.model.query.length > 0
                glyph: Glyphs.x
                label: AppLocalizations.delete_
                onClicked: page.model.clear()
            }
        }

        ListView {
            id: results
            objectName: "settingsSearchResults"
            anchors.top: fieldRow.bottom
            anchors.topMargin: 8
            anchors.bottom: parent.bottom
            width: parent.width
            clip: true
            visible: !page.model.empty
            model: page.model.hits
            boundsBehavior: Flickable.StopAtBounds
            keyNavigationEnabled: true
            focus: FocusToolkit.tv
            delegate: SettingsNavRow {
                id: hit
                // One {id, title, subtitle, route} map.
                required property var modelData
                required property int index
                objectName: "settingsHit-" + modelData.id
                width: ListView.view.width
                title: hit.modelData.title
                subtitle: hit.modelData.subtitle
                trailing: SettingsChevron {}
                autofocus: hit.index === 0
                onTapped: page.model.open(hit.index)
                onActiveFocusChanged: if (activeFocus) results.currentIndex = hit.index
                Keys.onUpPressed: (event) => {
                    if (hit.index === 0) field.forceActiveFocus(Qt.BacktabFocusReason)
                    else event.accepted = false
                }
            }
            Connections {
                target: page.model
                function onQueryChanged() { results.positionViewAtBeginning() }
            }
        }

        Column {
            objectName: "settingsSearchEmpty"
            visible: page.model.empty
            anchors.centerIn: parent
            width: parent.width - 48
            spacing: 8
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: AppLocalizations.settingsSearchEmpty
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.titleMedium.font
                color: Theme.text
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: AppLocalizations.settingsSearchHelp
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.bodyMedium.font
                color: Theme.mutedText
            }
        }
    }
}
