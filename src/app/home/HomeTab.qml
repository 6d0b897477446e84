import QtQuick
import QtQuick.Window
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Shell
import Ombrix.Sources
import Ombrix.Home

// The Home tab of the main shell: one lazily built vertical list (the hero
// slider, the expiry banner, the sections in the user's order, each keyed
// by its id, and the button that opens the reorder sheet), or the
// first-sync waiting card, or the empty state. It reports its scrolling to
// the shell and scrolls back to the start on request. What shows is the
// model's (`model` may be given by a test).
FocusScope {
    id: tab
    property int tabIndex: 0
    property MainShellModel shell
    property TvShellFocus tvFocus
    property real leadingInset: 0
    property real topInset: 0
    property real bottomInset: 0
    property bool reducedMotion: KitStyle.reducedMotion
    property AppContent appContent: (StartupGate?.content ?? null) as AppContent
    property HomeTabModel model: null
    readonly property bool isActive: tab.shell ? tab.shell.homeActive : true
    readonly property int state: tab.model ? tab.model.state : HomeTabModel.State.list
    readonly property var sizes: tab.model // a map of the model's layout
        ? tab.model.layout(tab.width, tab.height, tab.topInset, tab.bottomInset,
                           Responsive.contentRowHeight(tab.width, tab.appContent ? tab.appContent.cardScale : 1,
                                                       Theme.textScale),
                           tab.model.heroAtTop)
        : ({ topPadding: 0, bottomPadding: 80, cacheExtent: 0, startPadding: 0, wide: true })
    objectName: "homeTab"
    readonly property ListView feedList: feed
    focus: true

    Component.onCompleted: {
        if (!tab.model && tab.appContent) tab.model = tab.appContent.createHomeTabModel(tab)
        if (tab.pageScrollHeld) TvHomeFocusTracker.setPageScrollController(feed)
    }
    Binding { target: tab.model; property: "active"; value: tab.isActive; when: tab.model !== null }
    Connections {
        target: tab.model
        function onMoveLeftRequested() { if (tab.tvFocus) tab.tvFocus.moveLeftToMenu() }
    }
    Connections {
        target: tab.model ? tab.model.hero : null
        function onMoveLeft() { if (tab.tvFocus) tab.tvFocus.moveLeftToMenu() }
    }
    // TV: the list is the page's scroll view while Home is the selected tab.
    readonly property bool pageScrollHeld: tab.model !== null && tab.model.tv && tab.isActive
    onPageScrollHeldChanged: {
        if (tab.pageScrollHeld) TvHomeFocusTracker.setPageScrollController(feed)
        else TvHomeFocusTracker.clearPageScrollController(feed)
    }
    Component.onDestruction: TvHomeFocusTracker.clearPageScrollController(feed)

    function scrollToTop() {
        toTop.stop()
        feed.programmatic = true
        if (tab.reducedMotion) {
            feed.contentY = feed.originY
            feed.programmatic = false
            return
        }
        toTop.from = feed.contentY
        toTop.to = feed.originY
        toTop.start()
    }
    NumberAnimation {
        id: toTop
        target: feed
        property: "contentY"
        duration: 350
        easing.type: Easing.OutCubic
        onStopped: feed.programmatic = false
    }

    ListView {
        id: feed
        objectName: "homeFeed"
        anchors.fill: parent
        visible: tab.state !== HomeTabModel.State.waiting
        focus: visible
        clip: true
        model: tab.model
        // The shell's own scroll back to the start is not the user's.
        property bool programmatic: false
        readonly property bool userMoving: !feed.programmatic && (feed.moving || feed.activeFocus)
        header: Item { width: feed.width; height: tab.state === HomeTabModel.State.empty ? tab.topInset : tab.sizes.topPadding }
        footer: Column {
            width: feed.width
            EmptyState {
                objectName: "homeEmptyState"
                visible: tab.state === HomeTabModel.State.empty
                width: parent.width
                height: visible ? Math.max(implicitHeight, feed.height - tab.topInset - tab.bottomInset - 80) : 0
                title: AppLocalizations.yourHomeScreen
                message: AppLocalizations.favoritesWillAppearHere
            }
            Item { width: parent.width; height: tab.sizes.bottomPadding }
        }
        cacheBuffer: tab.sizes.cacheExtent > 0 ? tab.sizes.cacheExtent : Math.max(320, feed.height)
        boundsBehavior: Flickable.StopAtBounds
        keyNavigationEnabled: false

        function currentOffset(): real { return feed.contentY - feed.originY }
        onContentYChanged: if (tab.shell) tab.shell.feedScrolled(tab.tabIndex, feed.currentOffset(), feed.userMoving)
        onContentHeightChanged: if (tab.shell) tab.shell.feedResized(tab.tabIndex, feed.currentOffset())

        delegate: Item {
            id: entry
            required property string key
            required property int kind
            required property int position
            required property HomeSectionModel section
            readonly property bool isHero: entry.kind === HomeTabModel.EntryKind.hero
            readonly property real start: entry.isHero ? 0 : tab.sizes.startPadding
            // The entrance of the first three entries but the hero.
            property real entrance: entry.animates ? 0 : 1
            readonly property bool animates: !tab.model.tv && !tab.reducedMotion && !entry.isHero && entry.position < 3
            objectName: "homeEntry-" + entry.key
            width: feed.width
            height: centered.height
            opacity: entry.entrance
            NumberAnimation on entrance {
                running: entry.animates
                from: 0
                to: 1
                duration: 180 + 40 * entry.position
                easing.type: Easing.BezierSpline
                easing.bezierCurve: [0.25, 1.0, 0.5, 1.0, 1, 1]
            }
            // The start padding (the collapsed rail's room) lies at the
            // start edge, mirrored with the layout.
            TvCenteredRow {
                id: centered
                y: (1 - entry.entrance) * 8
                anchors.left: parent.left
                anchors.leftMargin: entry.start
                anchors.right: parent.right
                height: body.item ? body.item.height : 0
                tv: tab.model.tv
                Loader {
                    id: body
                    width: centered.width
                    sourceComponent: {
                        switch (entry.kind) {
                        case HomeTabModel.EntryKind.hero: return hero
                        case HomeTabModel.EntryKind.banner: return banner
                        case HomeTabModel.EntryKind.section: return sectionView
                        case HomeTabModel.EntryKind.collection: return sectionView
                        case HomeTabModel.EntryKind.reorderButton: return reorderButton
                        default: return nothing
                        }
                    }
                }
            }
            Component {
                id: hero
                HomeHero {
                    width: centered.width
                    model: tab.model.hero
                    feed: tab.feedList
                    tabActive: tab.isActive
                }
            }
            Component {
                id: banner
                SourceExpirationBanner {
                    objectName: "sourceExpirationBanner"
                    width: centered.width
                }
            }
            Component {
                id: sectionView
                HomeSectionView {
                    width: centered.width
                    section: entry.section
                }
            }
            Component {
                id: reorderButton
                Item {
                    width: centered.width
                    height: 72
                    OmbrixTextButton {
                        objectName: "homeReorderButton"
                        anchors.centerIn: parent
                        accent: true
                        glyph: Glyphs.list
                        text: AppLocalizations.reorderHomeSections
                        onClicked: reorderSheet.showHomeSectionReorderSheet()
                    }
                }
            }
            Component {
                id: nothing
                Item { width: centered.width; height: 0 }
            }
        }
    }

    InitialSyncWaitingState {
        objectName: "homeWaitingState"
        anchors.fill: parent
        anchors.topMargin: tab.topInset
        anchors.bottomMargin: tab.bottomInset
        visible: tab.state === HomeTabModel.State.waiting
        contentSyncing: tab.model ? tab.model.contentSyncing : false
        tmdbSyncing: tab.model ? tab.model.tmdbSyncing : false
    }

    readonly property alias reorderSheet: reorderSheet
    // Replaces the reorder sheet's own model (tests).
    property HomeSectionReorderSheetModel sheetModel: null
    HomeSectionReorderSheet {
        id: reorderSheet
        appContent: tab.appContent
    }
    Binding { target: reorderSheet; property: "model"; value: tab.sheetModel; when: tab.sheetModel !== null }
}
