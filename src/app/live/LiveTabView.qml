import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Live

// The Live tab of the main shell outside TV: the chips of its entries, the
// header of the selected one (heading, display-mode button, the phone's
// "TV guide" button, the favourites reorder) and the feed of the selection:
// on phones every feed as a page of a horizontal pager, elsewhere the one
// feed, where a horizontal swipe of 300 px/s or more moves to the
// neighbouring entry (never in guide mode). What shows and every action is
// the model's; the chips take arrows and Enter.
FocusScope {
    id: liveTab
    objectName: "liveTabView"
    // Given by the shell's tab slot.
    property int tabIndex: 3
    property QtObject shell: null
    property QtObject tvFocus: null
    property bool reducedMotion: StartupGate?.reducedMotion ?? false
    readonly property AppContent app: StartupGate.content as AppContent
    // Made by the application content unless given.
    property LiveTabModel model: null
    readonly property real inset: Responsive.horizontalPadding(liveTab.width)

    // Keeps the guide fresh while the tab is the selected one.
    property LiveGuideRefresher refresher: null
    // The catch-up browser's model (made by the application content unless given).
    property CatchupChannelsModel replayModel: null
    readonly property bool active: liveTab.shell ? liveTab.shell.activeIndex === liveTab.tabIndex : true
    // Under TV the tab is the TV guide alone.
    readonly property bool tvGuide: FocusToolkit.tv
    Component.onCompleted: {
        if (!liveTab.model && liveTab.app) liveTab.model = liveTab.app.createLiveTabModel(liveTab)
        if (!liveTab.refresher && liveTab.app) liveTab.refresher = liveTab.app.createLiveGuideRefresher(liveTab)
    }
    Binding { when: liveTab.refresher !== null; target: liveTab.refresher; property: "active"; value: liveTab.active }
    Binding { when: liveTab.model !== null; target: liveTab.model; property: "active"; value: liveTab.active }
    Binding { when: liveTab.model !== null; target: liveTab.model; property: "width"; value: liveTab.width }
    Binding { when: liveTab.model !== null; target: liveTab.model; property: "reducedMotion"; value: liveTab.reducedMotion }

    function scrollToTop() {
        const feed = liveTab.currentFeed()
        if (feed && feed.view) feed.view.positionViewAtBeginning()
    }
    // The feed of the selected entry (for the walks and the scroll back).
    function currentFeed(): LiveTabFeed {
        if (!liveTab.model) return null
        if (liveTab.model.phoneLayout) {
            const page = pager.itemAtIndex(liveTab.model.selectedIndex)
            return page ? page.feedItem : null
        }
        const entry = single.itemAt(0) as Loader
        return entry ? entry.item as LiveTabFeed : null
    }

    readonly property int status: liveTab.model ? liveTab.model.status : LiveTabModel.Status.loading

    SkeletonCatalogueList {
        anchors.fill: parent
        visible: !liveTab.tvGuide && liveTab.status === LiveTabModel.Status.loading
    }
    ErrorState {
        objectName: "liveTabError"
        anchors.fill: parent
        visible: !liveTab.tvGuide && liveTab.status === LiveTabModel.Status.failed
        message: AppLocalizations.failedToLoadContent
        hasRetry: true
        onRetry: liveTab.model.retry()
    }
    EmptyState {
        objectName: "liveTabEmpty"
        anchors.fill: parent
        visible: !liveTab.tvGuide && liveTab.status === LiveTabModel.Status.empty
        glyph: Glyphs.tv
        title: AppLocalizations.noLiveChannels
        message: AppLocalizations.addSourceWithLive
    }
    Loader {
        anchors.fill: parent
        active: !liveTab.tvGuide && liveTab.status === LiveTabModel.Status.waiting
        sourceComponent: LiveTabWaitingCard {
            title: liveTab.model.waitingTitle
            body: liveTab.model.waitingBody
            pills: liveTab.model.waitingPills
            contentSyncing: liveTab.model.waitingContent
            reducedMotion: liveTab.reducedMotion
        }
    }

    // The Live / Replay switch, from 600 wide.
    Row {
        id: modeSwitch
        objectName: "liveModeSwitch"
        visible: liveTab.model !== null && liveTab.model.switchShown
        height: visible ? 48 : 0
        anchors.left: parent.left
        anchors.leftMargin: liveTab.inset
        y: visible ? 8 : 0
        spacing: 0
        property Item liveSegment: null
        property Item replaySegment: null
        Repeater {
            model: [
                { mode: LiveTabModel.LiveMode.live, label: AppLocalizations.live, glyph: Glyphs.tv },
                { mode: LiveTabModel.LiveMode.replay, label: AppLocalizations.replay, glyph: Glyphs.rotateCcw }
            ]
            delegate: Rectangle {
                id: segment
                // A map of the segment (mode, label, glyph), so a var.
                required property var modelData
                required property int index
                readonly property bool selected: liveTab.model !== null && liveTab.model.liveMode === segment.modelData.mode
                objectName: segment.index === 0 ? "liveModeLive" : "liveModeReplay"
                width: segmentRow.implicitWidth + 36
                height: 40
                radius: 20
                color: segment.selected ? Qt.alpha(Theme.primary, 0.2) : "transparent"
                border.width: segment.activeFocus ? 2 : 1
                border.color: segment.activeFocus || segment.selected ? Theme.primary : Theme.hairline
                activeFocusOnTab: true
                Accessible.role: Accessible.RadioButton
                Accessible.name: segment.modelData.label
                Accessible.checked: segment.selected
                KeyNavigation.down: liveTab.model && liveTab.model.replayShown ? replayBody : chips
                KeyNavigation.right: segment.index === 0 ? modeSwitch.replaySegment : null
                KeyNavigation.left: segment.index === 1 ? modeSwitch.liveSegment : null
                Component.onCompleted: {
                    if (segment.index === 0) modeSwitch.liveSegment = segment
                    else modeSwitch.replaySegment = segment
                }
                Keys.onPressed: (event) => {
                    if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Select
                            || event.key === Qt.Key_Space) {
                        liveTab.model.liveMode = segment.modelData.mode
                        event.accepted = true
                    }
                }
                Row {
                    id: segmentRow
                    anchors.centerIn: parent
                    spacing: 6
                    OmbrixIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        glyph: segment.modelData.glyph
                        size: 16
                        color: segment.selected ? Theme.primary : Theme.mutedText
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: segment.modelData.label
                        textFormat: Text.PlainText
                        font.bold: segment.selected
                        color: Theme.onSurface
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: liveTab.model.liveMode = segment.modelData.mode
                }
            }
        }
    }
    // Replay: the catch-up browser, cross-faded with the channels.
    Loader {
        id: replayBody
        objectName: "liveReplayBody"
        anchors.fill: parent
        anchors.topMargin: modeSwitch.y + modeSwitch.height + 4
        active: liveTab.model !== null && liveTab.model.replayShown && (liveTab.replayModel !== null || liveTab.app !== null)
        opacity: active ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: liveTab.reducedMotion ? 0 : 300 } }
        sourceComponent: CatchupChannelsView {
            model: liveTab.replayModel ? liveTab.replayModel : liveTab.app.createCatchupChannelsModel(liveTab)
            focus: true
        }
        Keys.onUpPressed: (event) => { modeSwitch.replaySegment.forceActiveFocus(); event.accepted = true }
    }

    Column {
        id: content
        anchors.fill: parent
        anchors.topMargin: modeSwitch.y + modeSwitch.height
        visible: !liveTab.tvGuide && liveTab.status === LiveTabModel.Status.content
                 && !(liveTab.model && liveTab.model.replayShown)
        opacity: visible ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: liveTab.reducedMotion ? 0 : 300 } }

        // The chips, 54 high.
        HorizontalScrollView {
            id: chips
            objectName: "liveTabChips"
            width: parent.width
            height: 54
            topMargin: 8
            leftMargin: liveTab.inset
            rightMargin: liveTab.inset
            spacing: 8
            focus: !liveTab.tvGuide
            activeFocusOnTab: true
            highlightMoveDuration: liveTab.reducedMotion ? 0 : 250
            currentIndex: liveTab.model ? liveTab.model.selectedIndex : 0
            model: liveTab.model ? liveTab.model.entries : null
            Keys.onUpPressed: (event) => {
                event.accepted = modeSwitch.visible
                if (modeSwitch.visible) modeSwitch.liveSegment.forceActiveFocus(Qt.TabFocusReason)
            }
            Keys.onReturnPressed: liveTab.model.select(chips.currentIndex)
            Keys.onEnterPressed: liveTab.model.select(chips.currentIndex)
            Keys.onDownPressed: {
                const feed = liveTab.currentFeed()
                if (feed) feed.forceActiveFocus(Qt.TabFocusReason)
            }
            delegate: Rectangle {
                id: chip
                required property int index
                required property string entryId
                required property string label
                required property int kind
                required property bool selected
                objectName: "liveChip-" + chip.entryId
                height: 38
                width: chipRow.implicitWidth + 28
                radius: liveTab.model && liveTab.model.phoneLayout ? 12 : 19
                color: chip.selected ? Qt.alpha(Theme.primary, 0.16) : "transparent"
                border.width: chips.activeFocus && chips.currentIndex === chip.index ? 2 : 1
                border.color: chip.selected || (chips.activeFocus && chips.currentIndex === chip.index)
                              ? Theme.primary : Theme.hairline
                Accessible.role: Accessible.Button
                Accessible.name: chip.label
                Row {
                    id: chipRow
                    anchors.centerIn: parent
                    spacing: 6
                    OmbrixIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: chip.kind !== LiveTabEntriesModel.Kind.category
                        glyph: chip.kind === LiveTabEntriesModel.Kind.home ? Glyphs.house : Glyphs.star
                        size: 16
                        color: chip.selected ? Theme.primary : Theme.mutedText
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: chip.label
                        textFormat: Text.PlainText
                        font.bold: chip.selected
                        color: chip.selected ? Theme.onSurface : Qt.alpha(Theme.onSurface, 0.7)
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        chips.currentIndex = chip.index
                        liveTab.model.select(chip.index)
                    }
                }
            }
            Connections {
                target: liveTab.model
                function onChipScrollRequested(index: int, duration: int) {
                    chips.highlightMoveDuration = duration
                    chips.currentIndex = index
                    chips.positionViewAtIndex(index, ListView.Center)
                }
            }
        }
        Item { width: 1; height: 4 }

        // The header of every entry but the live home.
        Item {
            id: header
            visible: liveTab.model !== null && liveTab.model.headerShown
            width: parent.width
            height: visible ? 56 : 0
            Text {
                objectName: "liveTabHeading"
                anchors.left: parent.left
                anchors.leftMargin: liveTab.inset
                anchors.right: actions.left
                anchors.verticalCenter: parent.verticalCenter
                text: liveTab.model ? liveTab.model.heading : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: Theme.titleLarge.font
                color: Theme.onSurface
            }
            Row {
                id: actions
                anchors.right: parent.right
                anchors.rightMargin: liveTab.inset
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                OmbrixTextButton {
                    objectName: "liveTabGuideButton"
                    visible: liveTab.model !== null && liveTab.model.phoneLayout
                    text: AppLocalizations.epgProgressTitle
                    onClicked: liveTab.model.showGuide()
                }
                OmbrixIconButton {
                    objectName: "liveTabModeButton"
                    label: liveTab.model ? liveTab.model.nextModeLabel : ""
                    glyph: !liveTab.model ? Glyphs.list
                         : liveTab.model.nextMode === LiveTabModel.Mode.list ? Glyphs.list
                         : liveTab.model.nextMode === LiveTabModel.Mode.grid ? Glyphs.tvMinimal : Glyphs.tv
                    onClicked: liveTab.model.cycleDisplayMode()
                }
                OmbrixIconButton {
                    objectName: "liveTabReorderButton"
                    visible: liveTab.model !== null && liveTab.model.selectedKind === LiveTabEntriesModel.Kind.favorites
                             && !liveTab.model.reordering
                    label: AppLocalizations.reorderFavorites
                    glyph: Glyphs.gripHorizontal
                    onClicked: liveTab.model.reordering = true
                }
                OmbrixTextButton {
                    objectName: "liveTabReorderDone"
                    visible: liveTab.model !== null && liveTab.model.reordering
                    text: AppLocalizations.ok
                    onClicked: liveTab.model.reordering = false
                }
            }
        }

        // The feeds.
        Item {
            id: area
            width: parent.width
            height: content.height - chips.height - 4 - header.height

            // Phones: every entry a page.
            ListView {
                id: pager
                objectName: "mobile_live_category_pager"
                anchors.fill: parent
                visible: liveTab.model !== null && liveTab.model.phoneLayout
                orientation: ListView.Horizontal
                snapMode: ListView.SnapOneItem
                highlightRangeMode: ListView.StrictlyEnforceRange
                boundsBehavior: Flickable.StopAtBounds
                cacheBuffer: pager.width
                clip: true
                model: pager.visible && !liveTab.tvGuide && liveTab.model ? liveTab.model.entries : null
                highlightMoveDuration: 200
                onMovementEnded: liveTab.model.pagerSettled(pager.contentX / Math.max(1, pager.width))
                onCountChanged: if (liveTab.model) pager.follow()
                // A selection made elsewhere: a neighbour by a 200 ms move,
                // anything further (or with reduced motion) by a jump.
                function follow() {
                    const target = liveTab.model.selectedIndex
                    if (target < 0 || target === pager.currentIndex && !pager.moving) return
                    const move = liveTab.model.pagerMove(pager.width > 0 ? pager.contentX / pager.width : -1)
                    if (move === LiveTabModel.PagerMove.none) {
                        pager.currentIndex = target
                        return
                    }
                    pager.highlightMoveDuration = move === LiveTabModel.PagerMove.animate ? 200 : 0
                    pager.currentIndex = target
                    if (move === LiveTabModel.PagerMove.jump) pager.positionViewAtIndex(target, ListView.Beginning)
                }
                Connections {
                    target: liveTab.model
                    function onSelectionChanged() { if (pager.visible) pager.follow() }
                    function onLayoutChanged() { if (pager.visible) pager.follow() }
                }
                delegate: TickerMode {
                    id: page
                    required property int index
                    required property string entryId
                    readonly property LiveTabFeed feedItem: pageLoader.item as LiveTabFeed
                    width: pager.width
                    height: pager.height
                    active: liveTab.model !== null && liveTab.model.selectedIndex === page.index
                    Loader {
                        id: pageLoader
                        anchors.fill: parent
                        sourceComponent: page.entryId === "__live_home__" ? pageHome : pageFeed
                    }
                    Component {
                        id: pageHome
                        LiveTabHomeEntry {
                            tab: liveTab.model
                            pageActive: page.active
                        }
                    }
                    Component {
                        id: pageFeed
                        LiveTabFeed {
                            objectName: "liveTabFeed-" + page.entryId
                            tab: liveTab.model
                            entryId: page.entryId
                            pageActive: page.active
                            reducedMotion: liveTab.reducedMotion
                        }
                    }
                }
            }

            // Wider: the selected feed; a fast horizontal drag moves on.
            // (A new entry makes a new feed.)
            Repeater {
                id: single
                model: liveTab.model !== null && !liveTab.tvGuide && !liveTab.model.phoneLayout
                       ? [liveTab.model.selectedId] : []
                delegate: Loader {
                    id: entry
                    required property string modelData
                    width: area.width
                    height: area.height
                    focus: true
                    sourceComponent: entry.modelData === "__live_home__" ? singleHome : singleFeed
                    Component {
                        id: singleHome
                        LiveTabHomeEntry { tab: liveTab.model }
                    }
                    Component {
                        id: singleFeed
                        LiveTabFeed {
                            objectName: "liveTabFeed-" + entry.modelData
                            tab: liveTab.model
                            entryId: entry.modelData
                            reducedMotion: liveTab.reducedMotion
                        }
                    }
                }
            }
            DragHandler {
                id: swipe
                target: null
                enabled: liveTab.model !== null && liveTab.model.swipeEnabled
                yAxis.enabled: false
                property real velocity: 0
                onCentroidChanged: if (swipe.active) swipe.velocity = swipe.centroid.velocity.x
                onActiveChanged: {
                    if (!swipe.active) liveTab.model.swipeEnded(swipe.velocity)
                    swipe.velocity = 0
                }
            }
        }
    }

    // TV: the guide, keyed "tv-epg-guide", over the tab's stored mode.
    Loader {
        id: tvGuideLoader
        objectName: "tv-epg-guide"
        anchors.fill: parent
        active: liveTab.tvGuide && liveTab.model !== null
        focus: active
        sourceComponent: TvEpgGuide {
            id: tvGuideView
            model: liveTab.model.createGuide(tvGuideView, liveTab.tvFocus)
            active: liveTab.active
        }
    }
}
