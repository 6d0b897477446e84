pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Profiles
import Ombrix.Sources
import Ombrix.Update
import Ombrix.Shell
import Ombrix.Live
import Ombrix.Catalogue

// The main shell of "/home": the Home, Movies, Series and Live tabs in one
// tab stack (each built on its first visit and kept; Live made afresh on
// each new visit), with a side rail on windows 600 wide and more, else the
// phone app bar over the tabs and the dock under them; the sync and TMDB
// banners, the announcement on Home, and on phones the quit question when
// back is pressed on Home. In TV mode the rail shows at every width, opens
// while it has focus and hands focus to the content and back, and the back
// key climbs from a card to its row's start, the page's start, Home and the
// quit question. What shows, and every action, is the model's.
FocusScope {
    id: shell
    required property MainShellModel model
    property bool reducedMotion: StartupGate?.reducedMotion ?? false
    readonly property bool rail: shell.model.rail
    readonly property bool onHome: shell.model.homeActive
    readonly property real railInset: ShellLayout.railCollapsedWidth()
    // The view of every tab in place of its own (tests); given `tabIndex`,
    // `shell` and `tvFocus`. Without one a tab without its own view shows a
    // placeholder feed.
    property Component tabPage: null
    // The Home tab's own view (given by the home page); also handed the
    // insets (`leadingInset`, `topInset`, `bottomInset`) and `reducedMotion`.
    property Component homePage: null
    readonly property list<Item> tabSlots: [homeSlot, moviesSlot, seriesSlot, liveSlot]
    // The Live tab's own page.
    Component {
        id: livePage
        LiveTabView {}
    }
    // The Movies and Series tabs' page (unless the tests give `tabPage`),
    // over the application's content (without one, the placeholder feed).
    readonly property bool catalogueTabs: (StartupGate?.content ?? null) !== null
    Component {
        id: cataloguePage
        CatalogueTab {}
    }

    Binding { target: shell.model; property: "width"; value: shell.width }
    Binding { target: shell.model; property: "height"; value: shell.height }

    Connections {
        target: shell.model
        function onScrollToTopRequested(tab: int) {
            switch (tab) {
            case 0: homeSlot.scrollToTop(); break
            case 1: moviesSlot.scrollToTop(); break
            case 2: seriesSlot.scrollToTop(); break
            case 3: liveSlot.scrollToTop(); break
            }
        }
        function onExitConfirmationRequested() { quitDialog.open() }
    }

    // One tab of the stack: its view once it was visited (a fresh one for
    // each new generation).
    component TabSlot: Item {
        id: slot
        property int tab: 0
        property int generation: 0
        property MainShellModel shellModel
        property Component page: null
        property TvShellFocus tvFocus: null
        property bool rail: false
        property real railInset: 0
        property real topInset: 0
        property real bottomInset: 0
        property bool reducedMotion: false
        readonly property bool built: slot.shellModel !== null && (slot.shellModel.builtTabs & (1 << slot.tab)) !== 0
        // The page view takes the shell's insets (the Home tab's own view).
        property bool insetPage: false
        function scrollToTop() {
            const feed = views.itemAt(0) as ShellTabPlaceholder
            if (feed) feed.scrollToTop()
            const page = slot.pageItem
            if (page && typeof page.scrollToTop === "function") page.scrollToTop()
        }
        // A given page view, made with the slot's tab (afresh for each
        // generation).
        property Item pageItem: null
        property int pageGeneration: -1
        function syncPage() {
            if (!slot.page) return
            if (slot.pageItem && (!slot.built || slot.pageGeneration !== slot.generation)) {
                slot.pageItem.destroy()
                slot.pageItem = null
            }
            if (!slot.built || slot.pageItem) return
            slot.pageGeneration = slot.generation
            // The rail's room lies at the start edge: on the right in a
            // mirrored layout, where the page starts at 0.
            const properties = {
                x: Qt.binding(() => slot.rail && slot.tab !== 0 && !slot.LayoutMirroring.enabled ? slot.railInset : 0),
                width: Qt.binding(() => slot.width - (slot.rail && slot.tab !== 0 ? slot.railInset : 0)),
                height: Qt.binding(() => slot.height),
                tabIndex: slot.tab,
                shell: slot.shellModel,
                tvFocus: slot.tvFocus
            }
            if (slot.insetPage) {
                properties.leadingInset = Qt.binding(() => slot.rail && slot.tab === 0 ? slot.railInset : 0)
                properties.topInset = Qt.binding(() => !slot.rail && slot.tab === 0 ? slot.topInset : 0)
                properties.bottomInset = Qt.binding(() => slot.rail ? 0 : slot.bottomInset)
                properties.reducedMotion = Qt.binding(() => slot.reducedMotion)
            }
            slot.pageItem = slot.page.createObject(slot, properties)
        }
        onBuiltChanged: slot.syncPage()
        onGenerationChanged: slot.syncPage()
        Component.onCompleted: slot.syncPage()
        Repeater {
            id: views
            model: slot.built && !slot.page ? [slot.generation] : []
            delegate: ShellTabPlaceholder {
                // Home runs under the collapsed rail; the other tabs start
                // after it (mirrored with the layout). A view on its way out
                // (a new Live visit replaces it) has no parent any more.
                anchors.left: parent ? parent.left : undefined
                anchors.leftMargin: slot.rail && slot.tab !== 0 ? slot.railInset : 0
                anchors.right: parent ? parent.right : undefined
                height: slot.height
                tabIndex: slot.tab
                title: slot.shellModel.tabTitle(slot.tab)
                shell: slot.shellModel
                reducedMotion: slot.reducedMotion
                leadingInset: slot.rail && slot.tab === 0 ? slot.railInset : 0
                topInset: !slot.rail && slot.tab === 0 ? slot.topInset : 0
                bottomInset: slot.rail ? 0 : slot.bottomInset
            }
        }
    }
    Item {
        id: body
        anchors.fill: parent

        Rectangle {
            anchors.fill: parent
            color: Theme.scaffoldBackground
        }

        FocusScope {
            id: content
            objectName: "home-content"
            anchors.fill: parent
            anchors.topMargin: !shell.rail && !shell.onHome ? appBar.height : 0
            focus: true
            // TV: Left past the content's start goes to the rail.
            Keys.onPressed: (event) => {
                if (shell.model.tv && FocusToolkit.logicalKey(event.key) === FocusToolkit.previousNavigationKey()
                        && event.modifiers === Qt.NoModifier)
                    event.accepted = tvFocus.moveTowardsMenu()
            }
            // The tab stack: with motion, or in TV mode without (the flag
            // is fixed for the run, so only one of them ever holds the tabs).
            MotionTabStack {
                anchors.fill: parent
                visible: !shell.model.tv
                index: shell.model.activeIndex
                reducedMotion: shell.reducedMotion
                tabs: shell.model.tv ? [] : shell.tabSlots
            }
            TvTabStack {
                anchors.fill: parent
                visible: shell.model.tv
                index: shell.model.activeIndex
                tabs: shell.model.tv ? shell.tabSlots : []
            }
            // The tabs, placed into the stack.
            Item {
                visible: false
                TabSlot {
                    id: homeSlot
                    tab: 0
                    shellModel: shell.model
                    page: shell.homePage ? shell.homePage : shell.tabPage
                    insetPage: shell.homePage !== null
                    tvFocus: tvFocus
                    rail: shell.rail
                    railInset: shell.railInset
                    topInset: appBar.height
                    bottomInset: bottomBar.height
                    reducedMotion: shell.reducedMotion
                }
                TabSlot {
                    id: moviesSlot
                    tab: 1
                    shellModel: shell.model
                    page: shell.tabPage ? shell.tabPage : shell.catalogueTabs ? cataloguePage : null
                    tvFocus: tvFocus
                    rail: shell.rail
                    railInset: shell.railInset
                    topInset: appBar.height
                    bottomInset: bottomBar.height
                    reducedMotion: shell.reducedMotion
                }
                TabSlot {
                    id: seriesSlot
                    tab: 2
                    shellModel: shell.model
                    page: shell.tabPage ? shell.tabPage : shell.catalogueTabs ? cataloguePage : null
                    tvFocus: tvFocus
                    rail: shell.rail
                    railInset: shell.railInset
                    topInset: appBar.height
                    bottomInset: bottomBar.height
                    reducedMotion: shell.reducedMotion
                }
                TabSlot {
                    id: liveSlot
                    tab: 3
                    generation: shell.model.liveGeneration
                    shellModel: shell.model
                    page: livePage
                    tvFocus: tvFocus
                    rail: shell.rail
                    railInset: shell.railInset
                    topInset: appBar.height
                    bottomInset: bottomBar.height
                    reducedMotion: shell.reducedMotion
                }
            }
        }

        AnnouncementBanner {
            id: homeAnnouncement
            visible: shell.onHome
            anchors.left: parent.left
            anchors.leftMargin: shell.rail ? shell.railInset : 0
            anchors.right: parent.right
            y: shell.rail ? 0 : appBar.height
            useSafeArea: shell.rail
        }
        // Side rail: the banners at the bottom centre over the content.
        ShellBanner {
            id: railTmdb
            shown: shell.rail && shell.model.tmdbBannerShown
            objectName: "tmdb-banner"
            text: shell.model.tmdbBannerText
            tint: Theme.primary
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.horizontalCenterOffset: shell.railInset / 2
            y: parent.height - 12 - height
            width: implicitWidth
        }
        ShellBanner {
            shown: shell.rail && shell.model.syncBannerShown
            objectName: "sync-banner"
            text: shell.model.syncBannerText
            tint: Theme.secondary
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.horizontalCenterOffset: shell.railInset / 2
            y: parent.height - (railTmdb.visible ? 56 : 12) - height
            width: implicitWidth
        }
    }

    // The scrim under the wide rail: a tap collapses it.
    Rectangle {
        objectName: "wide-navigation-scrim"
        anchors.fill: parent
        visible: shell.rail && opacity > 0
        color: "black"
        opacity: shell.model.railExpanded ? 0.4 : 0
        Behavior on opacity {
            enabled: !shell.reducedMotion
            NumberAnimation { duration: 180 }
        }
        MouseArea {
            anchors.fill: parent
            // On TV the scrim lets the pointer through.
            enabled: shell.model.railExpanded && !shell.model.tv
            onClicked: shell.model.railExpanded = false
        }
    }

    SideNavigationRail {
        id: sideRail
        objectName: "sideRail"
        visible: shell.rail
        enabled: shell.rail
        // At the start edge: the right one in right-to-left layouts.
        anchors.left: parent.left
        height: parent.height
        destinations: shell.model.destinationList
        selectedItem: shell.model.activeItem
        expanded: shell.model.railExpanded
        profileLabel: shell.model.profileLabel
        profileInitial: shell.model.profileInitial
        profileAvatar: shell.model.profileAvatar
        profileHasAvatar: shell.model.profileHasAvatar
        hasProfile: shell.model.hasProfile
        profileKids: shell.model.profileKids
        tv: shell.model.tv
        visualTheme: shell.model.visualTheme
        // TV: search and the calendar are menu items.
        showSearch: !shell.model.tv
        showCalendar: !shell.model.tv && shell.model.seriesActive
        reducedMotion: shell.reducedMotion
        onMoveRightRequested: tvFocus.moveRightToContent()
        onNavigationNodeChanged: (item, node) => tvFocus.setNavigationNode(item, node)
        onExpandedChangeRequested: (value) => shell.model.railExpanded = value
        onDestinationSelected: (item) => shell.model.select(item)
        onProfileRequested: shell.model.openProfiles()
        onSettingsRequested: shell.model.openSettings()
        onSearchRequested: shell.model.openSearch()
        onCalendarRequested: shell.model.openCalendar()
    }

    // Phone: the app bar, transparent over the Home hero.
    Rectangle {
        id: appBar
        objectName: "phoneAppBar"
        visible: !shell.rail
        width: parent.width
        height: 56
        color: shell.model.appBarColor

        Row {
            anchors.left: parent.left
            anchors.leftMargin: 16
            height: parent.height
            spacing: 8
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 18
                height: 21
                radius: 5
                color: shell.model.appBarContentColor
            }
            Text {
                id: logoName
                objectName: "appBarLogoName"
                anchors.verticalCenter: parent.verticalCenter
                text: "Ombrix"
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: Theme.titleLarge.font.family
                font.pixelSize: 20
                font.weight: Font.Bold
                font.letterSpacing: -0.6
                color: shell.model.appBarContentColor
                ShadowCopies {
                    source: logoName
                    shadows: shell.model.appBarShadows
                }
            }
        }
        Row {
            anchors.right: parent.right
            anchors.rightMargin: 8
            height: parent.height
            OmbrixIconButton {
                objectName: "appBarProfile"
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: 42
                implicitHeight: 42
                label: AppLocalizations.manageProfiles
                onClicked: shell.model.openProfiles()
                ProfileAvatarTile {
                    anchors.centerIn: parent
                    size: 26
                    cornerRadius: 13
                    value: shell.model.profileAvatar
                    hasValue: shell.model.profileHasAvatar
                    name: shell.model.profileName
                    kids: shell.model.profileKids
                }
            }
            OmbrixIconButton {
                objectName: "appBarCalendar"
                visible: shell.model.seriesActive
                anchors.verticalCenter: parent.verticalCenter
                label: AppLocalizations.seriesCalendar
                glyph: Symbols.glyph(Symbols.Calendar)
                foreground: shell.model.appBarCalendarColor
                onClicked: shell.model.openCalendar()
            }
            OmbrixIconButton {
                objectName: "appBarSearch"
                anchors.verticalCenter: parent.verticalCenter
                label: AppLocalizations.search
                implicitWidth: 40
                implicitHeight: 40
                onClicked: shell.model.openSearch()
                OmbrixSymbolIcon {
                    objectName: "appBarSearchIcon"
                    anchors.centerIn: parent
                    symbol: Symbols.Search
                    size: 20
                    color: shell.model.appBarContentColor
                    shadows: shell.model.appBarShadows
                }
            }
            OmbrixIconButton {
                objectName: "appBarSettings"
                anchors.verticalCenter: parent.verticalCenter
                label: AppLocalizations.settings
                implicitWidth: 40
                implicitHeight: 40
                onClicked: shell.model.openSettings()
                UpdateBadge {
                    anchors.centerIn: parent
                    OmbrixSymbolIcon {
                        objectName: "appBarSettingsIcon"
                        symbol: Symbols.Settings
                        size: 20
                        color: shell.model.appBarContentColor
                        shadows: shell.model.appBarShadows
                    }
                }
            }
        }
    }

    // The seasonal theme's ornament along the top edge (never takes input;
    // on TV the rail carries it).
    SeasonalHeaderOverlay {
        visible: !shell.model.tv
        anchors.fill: parent
    }

    // Phone: the banners above the dock.
    Column {
        id: bottomBar
        visible: !shell.rail
        anchors.bottom: parent.bottom
        width: parent.width
        spacing: 6
        ShellBanner {
            objectName: "tmdb-banner-phone"
            anchors.horizontalCenter: parent.horizontalCenter
            shown: shell.model.tmdbBannerShown
            text: shell.model.tmdbBannerText
            tint: Theme.primary
            width: implicitWidth
            height: visible ? implicitHeight : 0
        }
        ShellBanner {
            objectName: "sync-banner-phone"
            anchors.horizontalCenter: parent.horizontalCenter
            shown: shell.model.syncBannerShown
            text: shell.model.syncBannerText
            tint: Theme.secondary
            width: implicitWidth
            height: visible ? implicitHeight : 0
        }
        MobileFloatingNavigation {
            id: dock
            objectName: "mobileDock"
            width: parent.width
            height: implicitHeight
            destinations: shell.model.destinations
            selectedIndex: shell.indexOfActive()
            floating: shell.model.floatingDock
            compact: shell.model.dockCompact
            reducedMotion: shell.reducedMotion
            onSelected: (index) => shell.model.select(shell.model.destinations[index].item)
        }
    }
    function indexOfActive(): int {
        const list = shell.model.destinations
        for (let i = 0; i < list.length; ++i) {
            if (list[i].item === shell.model.activeItem) return i
        }
        return 0
    }

    // Phone: back goes Home, and on Home asks before quitting.
    BackStep {
        level: BackStep.Page
        active: !shell.rail
        onTriggered: shell.model.back()
    }
    // TV: focus between the rail and the content, and the back ladder.
    TvShellFocus {
        id: tvFocus
        model: shell.model
        rail: sideRail
        content: content
    }
    BackStep {
        level: BackStep.Page
        active: shell.model.tv
        onTriggered: tvFocus.handleBack()
    }

    OmbrixAlertDialog {
        id: quitDialog
        objectName: "exitConfirmDialog"
        // Where focus was: declining the question leaves it there.
        property Item focusBefore: null
        onAboutToShow: quitDialog.focusBefore = shell.Window.activeFocusItem
        onRejected: Qt.callLater(quitDialog.restoreFocus)
        function restoreFocus() {
            if (quitDialog.focusBefore) quitDialog.focusBefore.forceActiveFocus(Qt.OtherFocusReason)
        }
        title: AppLocalizations.exitConfirmTitle
        text: AppLocalizations.exitConfirmMessage
        actions: [
            OmbrixTextButton {
                id: stayButton
                objectName: "exitConfirmNo"
                tvDialogStyle: true
                text: AppLocalizations.exitConfirmNo
                onClicked: quitDialog.reject()
            },
            OmbrixTextButton {
                objectName: "exitConfirmYes"
                tvDialogStyle: true
                text: AppLocalizations.exitConfirmYes
                onClicked: {
                    quitDialog.accept()
                    shell.model.quit()
                }
            }
        ]
        // The refusal takes the first focus.
        onOpened: Qt.callLater(() => stayButton.forceActiveFocus(Qt.TabFocusReason))
    }
}
