pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Profiles
import Ombrix.Update
import Ombrix.Shell

// The main shell's side rail: a column of icons 88 wide at the start edge
// that the toggle widens to 248 over the content, with labels fading in
// over the last 78 % of the widening and a panel behind them. It collapses
// when a destination is chosen, on Escape or a back request (focus goes to
// the toggle), when focus leaves it and when `expanded` is cleared from
// outside (the shell's scrim). Up and Down walk its entries in order. While
// wide, Tab and the arrows wrap inside it; narrow, they leave it at either
// end.
//
//   SideNavigationRail { destinations: model.destinationList; selectedItem: …
//                        expanded: model.railExpanded
//                        onExpandedChangeRequested: (v) => model.railExpanded = v }
FocusScope {
    id: rail
    // A list model with the roles item, itemLabel and itemSymbol; rows that
    // stay keep their entries (and focus) when the menu changes.
    property QtObject destinations: null
    property string selectedItem
    property bool expanded: false
    property string profileLabel
    property string profileInitial
    // The current profile's avatar value (`profileHasAvatar` false: none).
    property string profileAvatar
    property bool profileHasAvatar: false
    property bool hasProfile: false
    property bool profileKids: false
    property bool showCalendar: false
    property bool showSearch: true
    property bool reducedMotion: StartupGate?.reducedMotion ?? false
    // TV form: no toggle; it widens while one of its entries has focus and
    // narrows when focus leaves; the next-direction arrow asks to move into
    // the content (`moveRightRequested`); Up and Down step through the
    // entries and stop at the ends.
    property bool tv: false
    // The visual theme's name (the TV form carries its seasonal ornament).
    property string visualTheme
    // The width progress: 0 narrow, 1 wide.
    property real progress: 0
    // Whether the rail is wide (follows `expanded` and its own requests).
    property bool wide: false

    signal expandedChangeRequested(bool value)
    signal destinationSelected(string item)
    signal profileRequested()
    signal settingsRequested()
    signal searchRequested()
    signal calendarRequested()
    signal moveRightRequested()
    // The entry of each destination, as it is made.
    signal navigationNodeChanged(string item, Item node)

    readonly property real expandedWidth: ShellLayout.railExpandedWidth(rail.tv, 14 * Theme.textScale)
    readonly property real iconSize: rail.tv ? 20 : 22
    readonly property real labelOpacity: ShellLayout.railLabelOpacity(rail.progress)
    readonly property real labelWidth: rail.expandedWidth - 104

    width: ShellLayout.railWidth(rail.expandedWidth, rail.progress)
    FocusTraversal.edge: rail.tv || rail.wide ? FocusTraversal.Wrap : FocusTraversal.Leave

    function setWide(value: bool) {
        if (value === rail.wide) return
        rail.wide = value
        if (value && !rail.tv) toggleItem.forceActiveFocus(Qt.OtherFocusReason)
        widen.stop()
        if (rail.reducedMotion) {
            rail.progress = value ? 1 : 0
        } else {
            widen.to = value ? 1 : 0
            widen.restart()
        }
        rail.expandedChangeRequested(value)
    }
    function dismissFromKeyboard() {
        const hadFocus = rail.activeFocus
        rail.setWide(false)
        if (hadFocus) toggleItem.forceActiveFocus(Qt.OtherFocusReason)
    }
    onExpandedChanged: if (!rail.tv) rail.setWide(rail.expanded)
    Component.onCompleted: if (rail.expanded && !rail.tv) rail.setWide(true)
    onActiveFocusChanged: {
        if (rail.tv)
            Qt.callLater(rail.followTvFocus)
        else if (!rail.activeFocus && rail.wide)
            Qt.callLater(rail.collapseIfUnfocused)
    }
    function collapseIfUnfocused() {
        if (!rail.activeFocus && rail.wide) rail.setWide(false)
    }
    // TV: wide exactly while an entry has focus (one check per turn).
    function followTvFocus() {
        if (rail.tv) rail.setWide(rail.activeFocus)
    }
    onReducedMotionChanged: if (rail.reducedMotion) rail.progress = rail.wide ? 1 : 0

    NumberAnimation {
        id: widen
        target: rail
        property: "progress"
        duration: 200
        easing.type: Easing.OutCubic
    }

    // The entries in the rail's order, as shown.
    function stops() {
        const list = [profileItem, toggleItem]
        for (let i = 0; i < entries.count; ++i) list.push(entries.itemAt(i))
        list.push(calendarItem, searchItem, settingsItem)
        return list.filter((entry) => entry && entry.visible && entry.enabled)
    }
    // Up and Down walk the entries; at an end they wrap while the rail is
    // wide and leave it while it is narrow (false: the key goes on).
    function step(forward: bool): bool {
        const list = rail.stops()
        const at = list.findIndex((entry) => entry.activeFocus)
        if (at < 0) return false
        let next = at + (forward ? 1 : -1)
        if (next < 0 || next >= list.length) {
            if (!rail.wide) return false
            next = (next + list.length) % list.length
        }
        list[next].forceActiveFocus(Qt.TabFocusReason)
        return true
    }
    Keys.onPressed: (event) => {
        if (rail.tv) return
        if ((event.key === Qt.Key_Up || event.key === Qt.Key_Down) && event.modifiers === Qt.NoModifier) {
            event.accepted = rail.step(event.key === Qt.Key_Down)
            return
        }
        if (event.key !== Qt.Key_Escape) return
        if (event.isAutoRepeat) { event.accepted = true; return }
        if (!rail.wide) return
        rail.dismissFromKeyboard()
        event.accepted = true
    }
    // A back request while wide only collapses the rail.
    BackStep {
        active: rail.wide && !rail.tv
        onTriggered: rail.dismissFromKeyboard()
    }

    // The panel behind the labels, only while widening or wide.
    Rectangle {
        objectName: "railPanel"
        anchors.left: parent.left
        anchors.leftMargin: 12
        y: 16
        width: rail.expandedWidth - 24
        height: rail.height - 32
        radius: 18
        opacity: rail.progress
        visible: rail.progress > 0
        color: Qt.rgba(Theme.surfaceContainerHigh.r, Theme.surfaceContainerHigh.g, Theme.surfaceContainerHigh.b, 0.97)
        border.color: Theme.outlineVariant
        border.width: 1
    }

    Flickable {
        id: scroller
        objectName: "railScroller"
        anchors.left: parent.left
        anchors.leftMargin: 12
        y: 16
        width: rail.width - 24
        height: rail.height - 32
        clip: true
        contentWidth: width
        contentHeight: Math.max(height, topEntries.height + bottomEntries.height + 16 + 18)
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: topEntries
            y: 8
            width: scroller.width
            spacing: 4

            SideNavigationItem {
                id: profileItem
                objectName: "side-navigation-profile"
                width: parent.width
                height: ShellLayout.railProfileItemHeight(rail.tv, (rail.tv ? 13 : 14) * Theme.textScale, 11 * Theme.textScale)
                tv: rail.tv
                reducedMotion: rail.reducedMotion
                downTarget: entries.count > 0 ? entries.itemAt(0) : settingsItem
                onMoveRight: rail.moveRightRequested()
                label: rail.profileLabel
                subtitle: rail.hasProfile ? AppLocalizations.manageProfiles : ""
                semanticLabel: AppLocalizations.manageProfiles
                labelOpacity: rail.labelOpacity
                labelWidth: rail.labelWidth
                onActivated: rail.profileRequested()
                ProfileAvatarTile {
                    anchors.centerIn: parent
                    size: rail.tv ? 28 : 30
                    cornerRadius: 15
                    value: rail.profileAvatar
                    hasValue: rail.profileHasAvatar
                    name: rail.profileLabel
                    kids: rail.profileKids
                }
            }
            SideNavigationItem {
                id: toggleItem
                objectName: "side-navigation-toggle"
                visible: !rail.tv
                width: parent.width
                reducedMotion: rail.reducedMotion
                // The panel glyph points the way the rail moves: towards the
                // start edge to close, away from it to open.
                symbol: rail.wide !== rail.LayoutMirroring.enabled ? Symbols.PanelLeftClose : Symbols.PanelLeftOpen
                iconSize: 20
                semanticLabel: rail.wide ? AppLocalizations.close : AppLocalizations.openNavigationMenu
                toggle: true
                expandedState: rail.wide
                labelOpacity: rail.labelOpacity
                onActivated: rail.setWide(!rail.wide)
                Accessible.checkable: true
                Accessible.checked: rail.wide
            }
            Item { width: 1; height: 14 }
            Repeater {
                id: entries
                model: rail.destinations
                delegate: SideNavigationItem {
                    id: entry
                    required property string item
                    required property string itemLabel
                    required property int itemSymbol
                    required property int index
                    objectName: "side-navigation-" + entry.item
                    width: topEntries.width
                    symbol: entry.itemSymbol
                    iconSize: rail.iconSize
                    tv: rail.tv
                    reducedMotion: rail.reducedMotion
                    upTarget: entry.index > 0 ? entries.itemAt(entry.index - 1) : profileItem
                    downTarget: entry.index < entries.count - 1 ? entries.itemAt(entry.index + 1) : settingsItem
                    onMoveRight: rail.moveRightRequested()
                    Component.onCompleted: rail.navigationNodeChanged(entry.item, entry)
                    label: entry.itemLabel
                    selected: entry.item === rail.selectedItem
                    labelOpacity: rail.labelOpacity
                    labelWidth: rail.labelWidth
                    onActivated: {
                        if (!rail.tv) rail.setWide(false)
                        rail.destinationSelected(entry.item)
                    }
                }
            }
        }

        Column {
            id: bottomEntries
            y: Math.max(topEntries.y + topEntries.height + 16, scroller.contentHeight - bottomEntries.height - 8)
            width: scroller.width
            spacing: 4

            SideNavigationItem {
                id: calendarItem
                objectName: "side-navigation-calendar"
                visible: rail.showCalendar
                width: parent.width
                reducedMotion: rail.reducedMotion
                symbol: Symbols.Calendar
                label: AppLocalizations.seriesCalendar
                labelOpacity: rail.labelOpacity
                labelWidth: rail.labelWidth
                onActivated: rail.calendarRequested()
            }
            SideNavigationItem {
                id: searchItem
                objectName: "side-navigation-search"
                visible: rail.showSearch
                width: parent.width
                reducedMotion: rail.reducedMotion
                symbol: Symbols.Search
                label: AppLocalizations.search
                labelOpacity: rail.labelOpacity
                labelWidth: rail.labelWidth
                onActivated: rail.searchRequested()
            }
            SideNavigationItem {
                id: settingsItem
                objectName: "side-navigation-settings"
                width: parent.width
                tv: rail.tv
                reducedMotion: rail.reducedMotion
                upTarget: entries.count > 0 ? entries.itemAt(entries.count - 1) : profileItem
                onMoveRight: rail.moveRightRequested()
                label: AppLocalizations.settings
                labelOpacity: rail.labelOpacity
                labelWidth: rail.labelWidth
                onActivated: rail.settingsRequested()
                UpdateBadge {
                    anchors.centerIn: parent
                    OmbrixSymbolIcon {
                        symbol: Symbols.Settings
                        size: rail.iconSize
                        color: settingsItem.content
                    }
                }
            }
        }
    }

    // TV: the seasonal theme's ornament over the rail's top start corner.
    SeasonalTvSidebarOverlay {
        objectName: "railOrnament"
        visible: rail.tv
        x: scroller.x
        y: scroller.y
        width: scroller.width
        visualTheme: rail.visualTheme
    }
}
