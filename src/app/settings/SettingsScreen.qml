import QtQuick
import QtQuick.Controls
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Sources
import Ombrix.Update
import Ombrix.Settings

// "/settings" and every category route: the app bar with the page's title
// (and, on category pages, the search button), then one centred column of
// the page's sections, 840 wide at most. The page reveals and flashes the
// row its "setting" names; Control+F or Meta+F opens the settings search;
// Escape goes back. The scroll position is kept per page and window.
SettingsTargetPage {
    id: page
    // The router's entry: a map of the route's fields (RouterModel), so a var.
    property var entry: ({})
    property RouterModel router
    readonly property AppContent app: StartupGate.content as AppContent
    // The route's arguments (a map of the route's fields), so a var.
    readonly property var args: page.entry.args !== undefined ? page.entry.args : ({})
    // The category page's name ("" for the overview); given by the route.
    property string category: page.args.category !== undefined ? page.args.category : ""
    // Set by tests and screenshots; otherwise the pages make their own.
    property SourcesPageModel sourcesModel: null
    property UpdateSectionModel updateModel: null
    property LiveSettingsModel liveModel: null
    property AccountActionsModel accountModel: null
    property VersionEasterEgg versionModel: null
    property AppearanceSettingsModel appearanceModel: null
    property AppLanguageSettingModel languageModel: null
    property NotificationSettingsModel notificationsModel: null
    property MultiScreenToggle multiScreenModel: null
    property AutoSourceSwitchToggle autoSwitchModel: null
    property EpisodeSpoilerProtectionToggleModel spoilerModel: null
    property DownloadsListTileModel downloadsModel: null
    property ProfileDataSection backupModel: null
    readonly property alias frame: screenModel
    readonly property alias scroller: scroller
    // The sources page's edit and information sheets (screenshots open them).
    readonly property QtObject editSheet: body.item !== null && screenModel.page === SettingsScreenModel.Sources
                                          ? (body.item as SettingsSourcesPage).editSheet : null
    readonly property QtObject infoSheet: body.item !== null && screenModel.page === SettingsScreenModel.Sources
                                          ? (body.item as SettingsSourcesPage).infoSheet : null

    targetId: page.args.setting !== undefined && page.args.setting !== null ? page.args.setting : ""
    reducedMotion: KitStyle.reducedMotion
    tv: FocusToolkit.tv
    focus: true
    onSearchRequested: screenModel.openSearch()

    SettingsScreenModel {
        id: screenModel
        content: page.app
        category: page.category
    }

    function goBack() {
        if (page.router && page.router.canPop) page.router.pop()
    }
    // Up and Down walk the page's focus chain, the focused row kept in view.
    function moveFocus(forward: bool) {
        const current = page.Window.activeFocusItem
        if (!current) return
        const next = current.nextItemInFocusChain(forward)
        if (next) {
            next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
            FocusToolkit.revealInScrollView(next, KitStyle.reducedMotion)
        }
    }

    Page {
        id: shell
        anchors.fill: parent
        focus: true
        background: Rectangle { color: Theme.scaffoldBackground }

        header: OmbrixAppBar {
            id: appBar
            title: screenModel.title
            titleObjectName: "settingsTitle"
            canGoBack: page.router !== null && page.router.canPop
            titleInset: screenModel.titleInset(page.width, canGoBack)
            readonly property ombrixTextStyle titleStyle: screenModel.overview ? Theme.displaySmall : Theme.headlineLarge
            titleFont: titleStyle.font
            toolbarHeight: screenModel.toolbarHeight(titleStyle.font.pixelSize, titleStyle.lineHeight, Theme.textScale)
            titleColor: Theme.text
            onBackRequested: page.goBack()
            // The services page's buttons take the TV dialog button style.
            backTvDialogStyle: screenModel.page === SettingsScreenModel.Services
            OmbrixIconButton {
                objectName: "settingsSearchButton"
                visible: !screenModel.overview
                tvDialogStyle: screenModel.page === SettingsScreenModel.Services
                glyph: Glyphs.search
                label: AppLocalizations.settingsSearch
                onClicked: screenModel.openSearch()
            }
        }

        Flickable {
            id: scroller
            objectName: "settingsScroller"
            anchors.fill: parent
            contentWidth: width
            contentHeight: column.implicitHeight + 24
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            Keys.onEscapePressed: page.goBack()
            Keys.onBackPressed: page.goBack()
            Keys.onUpPressed: page.moveFocus(false)
            Keys.onDownPressed: page.moveFocus(true)
            onMovementStarted: page.pendingOffset = -1
            onContentYChanged: if (page.pendingOffset < 0) SettingsPageStorage.record(page, screenModel.storageKey, contentY)
            onContentHeightChanged: page.applyPendingOffset()
            ScrollBar.vertical: ScrollBar {}

            Column {
                id: column
                x: screenModel.sideMargin(scroller.width)
                width: scroller.width - 2 * x

                Loader {
                    id: body
                    width: parent.width
                    focus: true
                    sourceComponent: {
                        switch (screenModel.page) {
                        case SettingsScreenModel.Overview: return overviewPage
                        case SettingsScreenModel.Account: return accountPage
                        case SettingsScreenModel.Sources: return sourcesPage
                        case SettingsScreenModel.Services: return servicesPage
                        case SettingsScreenModel.About: return aboutPage
                        case SettingsScreenModel.Live: return livePage
                        case SettingsScreenModel.Appearance: return appearancePage
                        case SettingsScreenModel.Playback: return playbackPage
                        case SettingsScreenModel.AdvancedPlayback: return advancedPlaybackPage
                        case SettingsScreenModel.Notifications: return notificationsPage
                        case SettingsScreenModel.Data: return dataPage
                        default: return null
                        }
                    }
                    onLoaded: Qt.callLater(page.restoreOffset)
                }
                // A page body that holds the focus itself hands it to its
                // first focusable row.
                Connections {
                    target: body.item
                    function onActiveFocusChanged() {
                        if (body.item && body.item.Window.activeFocusItem === body.item)
                            FocusToolkit.focusFirstIn(body.item)
                    }
                }
            }
        }
    }

    // A page opened again starts where it was left, as far as its content
    // reaches while it loads (a named target moves it afterwards; the user's
    // own scrolling ends the wait).
    property real pendingOffset: -1
    function restoreOffset() {
        if (page.targetId.length > 0) return
        page.pendingOffset = SettingsPageStorage.offset(page, screenModel.storageKey, -1)
        page.applyPendingOffset()
    }
    function applyPendingOffset() {
        if (page.pendingOffset < 0) return
        if (page.revealed) {
            page.pendingOffset = -1
            return
        }
        const limit = Math.max(0, scroller.contentHeight - scroller.height)
        const wanted = page.pendingOffset
        scroller.contentY = Math.min(wanted, limit)
        if (limit >= wanted) page.pendingOffset = -1
    }

    Component {
        id: overviewPage
        SettingsOverviewPage {
            frame: screenModel
        }
    }
    Component {
        id: accountPage
        SettingsAccountPage {
            frame: screenModel
            router: page.router
            app: page.accountModel === null ? page.app : null
            injected: page.accountModel
        }
    }
    Component {
        id: sourcesPage
        SettingsSourcesPage {
            app: page.app
            router: page.router
            frame: screenModel
            injected: page.sourcesModel
            sourceAction: page.args.sourceAction !== undefined && page.args.sourceAction !== null ? page.args.sourceAction : ""
            targetId: page.targetId
        }
    }
    Component {
        id: servicesPage
        SettingsServicesPage {}
    }
    Component {
        id: livePage
        SettingsLivePage {
            app: page.app
            injected: page.liveModel
        }
    }
    Component {
        id: appearancePage
        SettingsAppearancePage {
            frame: screenModel
            app: page.app
            injected: page.appearanceModel
            injectedLanguage: page.languageModel
        }
    }
    Component {
        id: playbackPage
        SettingsPlaybackPage {
            frame: screenModel
            app: page.app
            targetId: page.targetId
            injectedMultiScreen: page.multiScreenModel
            injectedAutoSwitch: page.autoSwitchModel
            injectedSpoilers: page.spoilerModel
        }
    }
    Component {
        id: advancedPlaybackPage
        SettingsAdvancedPlaybackPage {}
    }
    Component {
        id: notificationsPage
        SettingsNotificationsPage {
            app: page.app
            injected: page.notificationsModel
        }
    }
    Component {
        id: dataPage
        SettingsDataPage {
            app: page.app
            injectedDownloads: page.downloadsModel
            injectedBackup: page.backupModel
        }
    }
    Component {
        id: aboutPage
        SettingsAboutPage {
            frame: screenModel
            app: page.app
            injected: page.updateModel
            versionModel: page.versionModel
        }
    }
}
