pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Core

// The main shell's side rail: a column of icons 88 wide at the start edge
// that the toggle widens to 248 over the content, with labels fading in
// over the last 78 % of the widening and a panel behind them. It collapses
// when a destination is chosen, on Escape or a back request (focus goes to
// the toggle), when focus leaves it and when `expanded` is cleared from
// outside (the shell's scrim). While wide, Tab and the arrows wrap inside
// it; narrow, they leave it at either end.
//
//   SideNavigationRail { destinations: model.destinations; selectedItem: …
//                        expanded: model.railExpanded
//                        onExpandedChangeRequested: (v) => model.railExpanded = v }
FocusScope {
    id: rail
    // Each {item, label, symbol}.
    property var destinations: []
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

    readonly property real expandedWidth: ShellLayout.railExpandedWidth(false, 14 * Theme.textScale)
    readonly property real labelOpacity: ShellLayout.railLabelOpacity(rail.progress)
    readonly property real labelWidth: rail.expandedWidth - 104

    width: ShellLayout.railWidth(rail.expandedWidth, rail.progress)
    FocusTraversal.edge: rail.wide ? FocusTraversal.Wrap : FocusTraversal.Leave

    function setWide(value: bool) {
        if (value === rail.wide) return
        rail.wide = value
        if (value) toggleItem.forceActiveFocus(Qt.OtherFocusReason)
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
    onExpandedChanged: rail.setWide(rail.expanded)
    Component.onCompleted: if (rail.expanded) rail.setWide(true)
    onActiveFocusChanged: if (!rail.activeFocus && rail.wide) Qt.callLater(rail.collapseIfUnfocused)
    function collapseIfUnfocused() {
        if (!rail.activeFocus && rail.wide) rail.setWide(false)
    }
    onReducedMotionChanged: if (rail.reducedMotion) rail.progress = rail.wide ? 1 : 0

    NumberAnimation {
        id: widen
        target: rail
        property: "progress"
        duration: 200
        easing.type: Easing.OutCubic
    }

    Keys.onPressed: (event) => {
        if (event.key !== Qt.Key_Escape) return
        if (event.isAutoRepeat) { event.accepted = true; return }
        if (!rail.wide) return
        rail.dismissFromKeyboard()
        event.accepted = true
    }
    // A back request while wide only collapses the rail.
    BackStep {
        active: rail.wide
        onTriggered: rail.dismissFromKeyboard()
    }

    // The panel behind the labels, only while widening or wide.
    Rectangle {
        objectName: "railPanel"
        x: 12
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
        x: 12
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
                height: ShellLayout.railProfileItemHeight(false, 14 * Theme.textScale, 11 * Theme.textScale)
                label: rail.profileLabel
                subtitle: rail.hasProfile ? AppLocalizations.manageProfiles : ""
                semanticLabel: AppLocalizations.manageProfiles
                labelOpacity: rail.labelOpacity
                labelWidth: rail.labelWidth
                onActivated: rail.profileRequested()
                ProfileAvatarTile {
                    anchors.centerIn: parent
                    size: 30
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
                width: parent.width
                symbol: rail.wide ? Symbols.PanelLeftClose : Symbols.PanelLeftOpen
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
                model: rail.destinations
                delegate: SideNavigationItem {
                    required property var modelData
                    objectName: "side-navigation-" + modelData.item
                    width: topEntries.width
                    symbol: modelData.symbol
                    label: modelData.label
                    selected: modelData.item === rail.selectedItem
                    labelOpacity: rail.labelOpacity
                    labelWidth: rail.labelWidth
                    onActivated: {
                        rail.setWide(false)
                        rail.destinationSelected(modelData.item)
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
                objectName: "side-navigation-calendar"
                visible: rail.showCalendar
                width: parent.width
                symbol: Symbols.Calendar
                label: AppLocalizations.seriesCalendar
                labelOpacity: rail.labelOpacity
                labelWidth: rail.labelWidth
                onActivated: rail.calendarRequested()
            }
            SideNavigationItem {
                objectName: "side-navigation-search"
                visible: rail.showSearch
                width: parent.width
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
                label: AppLocalizations.settings
                labelOpacity: rail.labelOpacity
                labelWidth: rail.labelWidth
                onActivated: rail.settingsRequested()
                UpdateBadge {
                    anchors.centerIn: parent
                    OmbrixSymbolIcon {
                        symbol: Symbols.Settings
                        size: 22
                        color: settingsItem.content
                    }
                }
            }
        }
    }
}
