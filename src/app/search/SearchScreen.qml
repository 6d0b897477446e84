pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Search
import Ombrix.SmartSearch

// "/search": the query field in the app bar (on TV the left panel with its
// keyboard and voice input), then the idle page (discover card, recent
// searches) or the results (type filter, count, error hint, results area).
// The page's own layer holds the discover wizard (at entry when the route
// asks with "discover=1"), so a detail page opened from a suggestion covers
// both and Back comes back to the same results.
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
    property SearchScreenModel model: SearchScreenModel {
        content: page.app
        openDiscover: page.discoverAtEntry
        covered: page.covered
    }
    readonly property bool tv: page.model.tv
    readonly property real cardScale: page.app ? page.app.cardScale : 1
    readonly property bool idle: page.model.body === SearchView.Body.idle
    readonly property QtObject shownWindow: page.Window.window
    focus: true
    background: Rectangle { color: Theme.scaffoldBackground }

    function openDiscover() { layer.active = true }
    // Smart search opens as a plain page over this one (the location stays
    // "/search"); the entry that opened it gets the focus back.
    property bool smartFromEntry: false
    function openSmartSearch(fromEntry: bool) {
        page.smartFromEntry = fromEntry
        page.model.stopVoiceForSmartSearch()
        smartLayer.active = true
    }
    function smartSearchClosed() {
        smartLayer.active = false
        if (!page.smartFromEntry) {
            if (page.tv) tvPanel.focusStart()
            else queryField.forceActiveFocus()
        } else if (page.tv) tvSmartEntry.closed()
        else smartEntry.closed()
    }
    function leave() { if (page.router && !page.router.pop()) page.router.go("/home") }
    onShownWindowChanged: if (page.shownWindow) page.model.attachWindow(page.shownWindow)
    Component.onCompleted: {
        if (page.shownWindow) page.model.attachWindow(page.shownWindow)
        if (layer.active) return
        if (page.tv) Qt.callLater(tvPanel.focusStart)
        else Qt.callLater(() => queryField.forceActiveFocus())
    }
    Keys.onEscapePressed: page.leave()
    Keys.onBackPressed: page.leave()
    // TV: a hardware key no focused control took types into the query.
    Keys.onPressed: (event) => {
        if (page.tv) event.accepted = page.model.hardwareKey(event.key, event.text, true)
    }

    Connections {
        target: page.model
        function onDiscoverRequested() { page.openDiscover() }
        function onQueryFocusRequested() { queryField.forceActiveFocus() }
        function onKeyboardFocusRequested() { tvPanel.focusKeyboard() }
        function onVoiceChanged() {
            if (page.tv && page.model.startFocus === SearchView.StartFocus.microphone && !layer.active)
                Qt.callLater(tvPanel.focusStart)
        }
    }

    header: Rectangle {
        visible: !page.tv
        height: page.tv ? 0 : 56 + Math.max(0, 14 * Theme.textScale - 14)
        color: Theme.surface
        OmbrixIconButton {
            id: back
            objectName: "searchBack"
            anchors.left: parent.left
            anchors.leftMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            glyph: Glyphs.arrowLeft
            glyphMirrored: true
            label: AppLocalizations.goBack
            onClicked: page.leave()
        }
        TvTextField {
            id: queryField
            objectName: "searchField"
            anchors.left: back.right
            anchors.leftMargin: 8
            anchors.right: smartButton.visible ? smartButton.left : parent.right
            anchors.rightMargin: smartButton.visible ? 4 : 12
            anchors.verticalCenter: parent.verticalCenter
            hint: AppLocalizations.searchHint
            collapsed: true
            capitalization: "none"
            textInputAction: "search"
            text: page.model.query
            onChanged: (text) => page.model.edit(text)
            Keys.onDownPressed: (event) => {
                if (page.idle) discoverCard.forceActiveFocus()
                else filterBar.forceActiveFocus()
                event.accepted = true
            }
        }
        SmartSearchButton {
            id: smartButton
            visible: page.model.query.length > 0
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            onOpenRequested: page.openSmartSearch(false)
        }
        OmbrixIconButton {
            objectName: "searchClear"
            visible: page.model.query.length > 0
            anchors.right: queryField.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            glyph: Glyphs.x
            label: AppLocalizations.keyboardClear
            onClicked: {
                page.model.clearQuery()
                queryField.forceActiveFocus()
            }
        }
    }

    // Phone, tablet and desktop.
    Item {
        id: body
        anchors.fill: parent
        visible: !page.tv

        Flickable {
            id: idleView
            objectName: "search-idle"
            anchors.fill: parent
            opacity: page.idle ? 1 : 0
            visible: opacity > 0
            Behavior on opacity { NumberAnimation { duration: KitStyle.reducedMotion ? 0 : Theme.durationMedium } }
            contentHeight: idleColumn.height + 48
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            Column {
                id: idleColumn
                y: 16
                x: (idleView.width - width) / 2
                width: Math.min(680, idleView.width - 2 * Responsive.horizontalPadding(idleView.width))
                spacing: 24
                SearchDiscoverCard {
                    id: discoverCard
                    objectName: "searchDiscoverCard"
                    width: parent.width
                    onActivated: page.openDiscover()
                    KeyNavigation.up: queryField
                }
                SmartSearchEntry {
                    id: smartEntry
                    width: parent.width
                    routeCurrent: !page.covered && !smartLayer.active && page.idle
                    onOpenRequested: page.openSmartSearch(true)
                }
                SearchRecentSearches {
                    width: parent.width
                    model: page.model
                }
            }
        }

        Column {
            id: resultsView
            objectName: "search-results"
            anchors.fill: parent
            opacity: page.idle ? 0 : 1
            visible: opacity > 0
            Behavior on opacity { NumberAnimation { duration: KitStyle.reducedMotion ? 0 : Theme.durationMedium } }
            SearchTypeFilterBar {
                id: filterBar
                objectName: "searchFilterBar"
                width: parent.width
                screen: page.model
                KeyNavigation.up: queryField
                KeyNavigation.down: results
            }
            Text {
                objectName: "searchCount"
                visible: text.length > 0
                x: Responsive.horizontalPadding(page.width)
                width: page.width - 2 * x
                topPadding: 4
                bottomPadding: 8
                text: page.model.countText
                textFormat: Text.PlainText
                font: Theme.bodySmall.font
                color: Theme.mutedText
            }
            SearchErrorHint {
                visible: page.model.showErrorHint
                width: parent.width
                message: page.model.errorHintText
                onRetry: page.model.retry()
            }
            // Each layout makes its own results area only: the other one's
            // rows would make and keep cards no one sees on every search.
            BoundLoader {
                id: results
                width: parent.width
                height: resultsView.height - y
                active: !page.tv
                onActiveFocusChanged: if (results.activeFocus && results.item) results.item.focusFirst()
                sourceComponent: SearchResults {
                    model: page.model
                    cardScale: page.cardScale
                }
            }
        }
    }

    // TV: the panel, a divider, the results side.
    Row {
        anchors.fill: parent
        visible: page.tv
        TvSearchPanel {
            id: tvPanel
            width: page.tv ? page.model.tvSearchPanelWidth(page.width) : 0
            height: parent.height
            model: page.model
        }
        Rectangle { width: 1; height: parent.height; color: Theme.hairline }
        Item {
            id: tvBody
            width: parent.width - tvPanel.width - 1
            height: parent.height
            Flickable {
                objectName: "tv-search-idle"
                anchors.fill: parent
                opacity: page.idle ? 1 : 0
                visible: opacity > 0
                Behavior on opacity { NumberAnimation { duration: KitStyle.reducedMotion ? 0 : Theme.durationMedium } }
                contentHeight: height
                boundsBehavior: Flickable.StopAtBounds
                SearchDiscoverCard {
                    id: tvDiscoverCard
                    objectName: "searchDiscoverCardTv"
                    x: (tvBody.width - width) / 2
                    y: 24
                    width: Math.min(620, tvBody.width - 48)
                    onActivated: page.openDiscover()
                }
                SmartSearchEntry {
                    id: tvSmartEntry
                    x: (tvBody.width - width) / 2
                    y: tvDiscoverCard.y + tvDiscoverCard.height + 24
                    width: Math.min(620, tvBody.width - 48)
                    routeCurrent: !page.covered && !smartLayer.active && page.idle
                    onOpenRequested: page.openSmartSearch(true)
                }
                SearchMessage {
                    objectName: "tv-search-prompt"
                    width: tvBody.width
                    y: tvSmartEntry.y + tvSmartEntry.height + (tvBody.height - tvSmartEntry.y - tvSmartEntry.height - height) / 2
                    glyph: Glyphs.search
                    message: AppLocalizations.searchForContent
                }
            }
            Column {
                objectName: "tv-search-results"
                anchors.fill: parent
                opacity: page.idle ? 0 : 1
                visible: opacity > 0
                Behavior on opacity { NumberAnimation { duration: KitStyle.reducedMotion ? 0 : Theme.durationMedium } }
                Text {
                    leftPadding: 16
                    topPadding: 12
                    bottomPadding: 2
                    height: 40
                    text: page.model.countText
                    textFormat: Text.PlainText
                    font: Theme.labelMedium.font
                    color: Theme.mutedText
                }
                SearchErrorHint {
                    visible: page.model.showErrorHint
                    width: parent.width
                    message: page.model.errorHintText
                    onRetry: page.model.retry()
                }
                BoundLoader {
                    width: parent.width
                    height: parent.height - y
                    active: page.tv
                    sourceComponent: SearchResults {
                        model: page.model
                        cardScale: page.cardScale
                    }
                }
            }
        }
    }

    BoundLoader {
        id: layer
        objectName: "searchDiscoverLayer"
        parent: page
        anchors.fill: parent
        z: 10
        active: false
        focus: layer.active
        sourceComponent: DiscoverWizard {
            model: DiscoverWizardModel {
                content: page.app
                covered: page.covered
            }
            onClosed: {
                layer.active = false
                if (page.tv) tvPanel.focusStart()
                else if (page.idle) discoverCard.forceActiveFocus()
                else queryField.forceActiveFocus()
            }
        }
    }

    BoundLoader {
        id: smartLayer
        objectName: "searchSmartLayer"
        parent: page
        anchors.fill: parent
        z: 11
        active: false
        focus: smartLayer.active
        sourceComponent: SmartSearchPage {
            focus: true
            covered: page.covered
            model: SmartSearchPageModel { content: page.app }
            onClosed: page.smartSearchClosed()
        }
    }
}
