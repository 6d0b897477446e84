pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Catalogue
import Ombrix.Home
import Ombrix.Settings

// "/settings/customization": the rows that open the menu, home-section,
// category and platform sheets, each addressable by its target id. While
// shown it keeps the film and series platforms loaded, so that the platform
// sheet opens at once.
SettingsTargetPage {
    id: page
    // The router's entry: a map of the route's fields (RouterModel), so a var.
    property var entry: ({})
    property RouterModel router
    readonly property AppContent app: StartupGate.content as AppContent
    // The route's arguments (a map of the route's fields), so a var.
    readonly property var args: page.entry.args !== undefined ? page.entry.args : ({})
    // Given by a test or a screenshot, else the page's own.
    property PlatformSheetLauncher given: null
    readonly property PlatformSheetLauncher launcher: page.given !== null ? page.given : ownLauncher
    // The open platform sheet (tests and screenshots reach it).
    property PlatformManageSheet platformSheet: null
    readonly property alias scroller: scroller
    readonly property alias menuSheet: menuSheet
    readonly property alias homeSheet: homeSheet
    readonly property alias categoriesSheet: categoriesSheet

    targetId: page.args.setting !== undefined && page.args.setting !== null ? page.args.setting : ""
    reducedMotion: KitStyle.reducedMotion
    tv: FocusToolkit.tv
    focus: true
    onSearchRequested: if (page.router) page.router.push("/settings/search")
    PlatformSheetLauncher {
        id: ownLauncher
        content: page.given === null ? page.app : null
        contentTypes: ["movie", "series"]
    }

    function showPlatformManageSheet() {
        if (page.platformSheet === null) page.launcher.open()
    }
    Connections {
        target: page.launcher
        function onSheetReady(model: PlatformManageSheetModel) {
            if (!page.visible) return
            page.platformSheet = platformSheetComponent.createObject(page, { model: model }) as PlatformManageSheet
            page.platformSheet.closed.connect(() => {
                const done = page.platformSheet
                page.platformSheet = null
                if (done) done.destroy()
                platformsRow.forceActiveFocus(Qt.TabFocusReason)
            })
            page.platformSheet.open()
        }
    }
    // The page's width rule (centred, at most 840 wide).
    AppearanceSettingsModel { id: layout }
    Component {
        id: platformSheetComponent
        PlatformManageSheet {}
    }
    MenuReorderSheet { id: menuSheet }
    HomeSectionReorderSheet {
        id: homeSheet
        appContent: page.app
    }
    ManageCategoriesSheet {
        id: categoriesSheet
        appContent: page.app
    }

    Page {
        anchors.fill: parent
        focus: true
        background: Rectangle { color: Theme.scaffoldBackground }

        header: OmbrixAppBar {
            title: AppLocalizations.customizePages
            titleObjectName: "customizationTitle"
            canGoBack: page.router !== null && page.router.canPop
            onBackRequested: page.router.pop()
        }

        Flickable {
            id: scroller
            objectName: "customizationScroller"
            anchors.fill: parent
            contentWidth: width
            contentHeight: column.implicitHeight + 24
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            focus: true
            // The scroll view holding the focus itself (the page just
            // opened) hands it to its first row, so that the remote's
            // arrows start from there.
            onActiveFocusChanged: if (scroller.activeFocus && scroller.Window.activeFocusItem === scroller)
                FocusToolkit.focusFirstIn(column)
            Keys.onEscapePressed: if (page.router && page.router.canPop) page.router.pop()
            ScrollBar.vertical: ScrollBar {}

            Column {
                id: column
                x: layout.sideMargin(scroller.width)
                width: scroller.width - 2 * x
                focus: true

                SettingsSection {
                    width: column.width
                    compactTop: true
                    grouped: true
                    SettingsTarget {
                        targetId: "customization-menu"
                        SettingsNavRow {
                            objectName: "customizeMenuRow"
                            focus: true
                            title: AppLocalizations.customizeMenu
                            subtitle: AppLocalizations.customizeMenuSubtitle
                            trailing: SettingsChevron {}
                            onTapped: menuSheet.showMenuReorderSheet()
                        }
                    }
                    SettingsTarget {
                        targetId: "customization-home"
                        SettingsNavRow {
                            objectName: "reorderHomeRow"
                            title: AppLocalizations.reorderHomeSections
                            subtitle: AppLocalizations.dragToReorder
                            trailing: SettingsChevron {}
                            onTapped: homeSheet.showHomeSectionReorderSheet()
                        }
                    }
                }
                SettingsSection {
                    width: column.width
                    title: AppLocalizations.settingsCatalogueOrganization
                    grouped: true
                    SettingsTarget {
                        targetId: "categories-movie"
                        SettingsNavRow {
                            objectName: "categoriesMovieRow"
                            title: AppLocalizations.manageCategories(AppLocalizations.movies)
                            subtitle: AppLocalizations.manageCategoriesDescription
                            trailing: SettingsChevron {}
                            onTapped: categoriesSheet.openFor("movie")
                        }
                    }
                    SettingsTarget {
                        targetId: "categories-series"
                        SettingsNavRow {
                            objectName: "categoriesSeriesRow"
                            title: AppLocalizations.manageCategories(AppLocalizations.series)
                            subtitle: AppLocalizations.manageCategoriesDescription
                            trailing: SettingsChevron {}
                            onTapped: categoriesSheet.openFor("series")
                        }
                    }
                    SettingsTarget {
                        targetId: "categories-live"
                        SettingsNavRow {
                            objectName: "categoriesLiveRow"
                            title: AppLocalizations.manageCategories(AppLocalizations.liveTV)
                            subtitle: AppLocalizations.manageCategoriesDescription
                            trailing: SettingsChevron {}
                            onTapped: categoriesSheet.openFor("live")
                        }
                    }
                    SettingsTarget {
                        targetId: "platforms"
                        SettingsNavRow {
                            id: platformsRow
                            objectName: "managePlatformsRow"
                            title: AppLocalizations.managePlatforms
                            subtitle: AppLocalizations.managePlatformsSubtitle
                            trailing: SettingsChevron {}
                            onTapped: page.showPlatformManageSheet()
                        }
                    }
                }
            }
        }
    }
}
