pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Shell

// The phone dock: the destinations side by side (icon above label) with a
// highlight sliding to the selected one. Floating, it is a pill inside the
// side and bottom margins that can compact to icon width (`compact`);
// attached, a bar along the bottom edge with rounded top corners that never
// compacts.
//
//   MobileFloatingNavigation { destinations: model.destinations; selectedIndex: 0
//                              floating: true; onSelected: (i) => … }
Item {
    id: root
    // The model's destinations, a list of maps: {item, label, symbol}.
    property var destinations: []
    property int selectedIndex: 0
    property bool floating: true
    property bool compact: false
    property real bottomInset: 0
    property bool reducedMotion: StartupGate?.reducedMotion ?? false
    signal selected(int index)

    readonly property int count: root.destinations.length
    readonly property real fullHeight: ShellLayout.dockFullHeight(Theme.textScale)
    readonly property real compactHeight: ShellLayout.dockCompactHeight(Theme.textScale)
    readonly property real fullWidth: ShellLayout.dockFullWidth(root.width)
    readonly property real compactWidth: ShellLayout.dockCompactWidth(root.count, root.fullWidth)
    readonly property real highlightRadius: root.floating ? 100 : 24
    // 0 full, 1 compact; jumps on the first layout and under reduced motion.
    property real compaction: root.floating && root.compact ? 1 : 0
    property bool settled: false
    Component.onCompleted: root.settled = true
    Behavior on compaction {
        enabled: root.settled && !root.reducedMotion
        NumberAnimation { duration: 220; easing.type: Easing.Bezier; easing.bezierCurve: [0.25, 1.0, 0.5, 1.0, 1.0, 1.0] }
    }

    implicitHeight: root.floating ? root.fullHeight + 10 + 8 + root.bottomInset
                                  : root.fullHeight + 12 + root.bottomInset

    Item {
        id: dock
        objectName: "dock"
        readonly property real inner: root.floating ? 5 : 6
        width: root.floating ? root.fullWidth + (root.compactWidth - root.fullWidth) * root.compaction
                             : root.width
        height: root.floating ? root.fullHeight + (root.compactHeight - root.fullHeight) * root.compaction + 10
                              : root.fullHeight + 12 + root.bottomInset
        x: (root.width - width) / 2
        y: root.floating ? root.height - 8 - root.bottomInset - height : root.height - height
        clip: !root.floating

        Rectangle {
            id: surface
            width: dock.width
            // Attached: the square bottom corners lie below the edge.
            height: root.floating ? dock.height : dock.height + 30
            radius: root.floating ? 100 : 30
            color: Theme.surfaceContainerHigh
            border.color: KitStyle.highContrast ? Theme.outline : Theme.outlineVariant
            border.width: ShellLayout.dockBorderWidth(KitStyle.highContrast)
        }

        Item {
            id: row
            x: dock.inner
            y: dock.inner
            width: dock.width - 2 * dock.inner
            height: (root.floating ? dock.height : root.fullHeight + 12) - 2 * dock.inner
            readonly property real slot: root.count > 0 ? row.width / root.count : row.width
            // The first destination at the start edge: the right one in
            // right-to-left layouts.
            readonly property bool mirrored: row.LayoutMirroring.enabled
            function slotX(index: int): real {
                return row.mirrored ? row.width - (index + 1) * row.slot : index * row.slot
            }

            Rectangle {
                objectName: "dockHighlight"
                visible: root.count > 0
                width: row.slot
                height: row.height
                radius: root.highlightRadius
                color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b,
                               ShellLayout.dockHighlightOpacity(KitStyle.highContrast))
                border.width: KitStyle.highContrast ? 2 : 0
                border.color: Theme.primary
                readonly property real leadingX: (row.width - width) * (ShellLayout.dockHighlightAlignment(root.selectedIndex, root.count) + 1) / 2
                x: row.mirrored ? row.width - width - leadingX : leadingX
                Behavior on x {
                    enabled: !root.reducedMotion
                    NumberAnimation { duration: 240; easing.type: Easing.Bezier; easing.bezierCurve: [0.25, 1.0, 0.5, 1.0, 1.0, 1.0] }
                }
            }

            Repeater {
                model: root.destinations
                delegate: Item {
                    id: entry
                    // One destination (a map: item, label, symbol).
                    required property var modelData
                    required property int index
                    readonly property bool isSelected: entry.index === root.selectedIndex
                    readonly property color content: entry.isSelected ? Theme.text : Theme.mutedText
                    objectName: "dock-" + entry.modelData.item
                    x: row.slotX(entry.index)
                    width: row.slot
                    height: row.height
                    activeFocusOnTab: true

                    Column {
                        anchors.centerIn: parent
                        width: parent.width
                        OmbrixSymbolIcon {
                            anchors.horizontalCenter: parent.horizontalCenter
                            symbol: entry.modelData.symbol
                            size: ShellLayout.dockIconSize(Theme.textScale)
                            color: entry.content
                        }
                        Item {
                            width: parent.width
                            height: (label.implicitHeight + 3) * (1 - root.compaction)
                            opacity: 1 - root.compaction
                            clip: true
                            Text {
                                id: label
                                y: 3
                                width: parent.width - 4
                                x: 2
                                horizontalAlignment: Text.AlignHCenter
                                text: entry.modelData.label
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                font.family: Theme.labelSmall.font.family
                                font.pixelSize: 11 * Theme.textScale
                                font.weight: Font.DemiBold
                                lineHeight: 1.2
                                color: entry.content
                            }
                        }
                    }
                    FocusRing {
                        visible: entry.activeFocus
                        cornerRadius: root.highlightRadius === 100 ? height / 2 : 24
                    }
                    MouseArea {
                        id: tapArea
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: root.selected(entry.index)
                    }
                    Keys.onPressed: (event) => {
                        if (event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter
                                && event.key !== Qt.Key_Space && event.key !== Qt.Key_Select) return
                        event.accepted = true
                        if (!event.isAutoRepeat) root.selected(entry.index)
                    }
                    Accessible.role: Accessible.Button
                    Accessible.name: entry.modelData.label
                    Accessible.selectable: true
                    Accessible.selected: entry.isSelected
                    Accessible.onPressAction: root.selected(entry.index)
                    OmbrixToolTip {
                        text: entry.modelData.label
                        shown: tapArea.containsMouse
                    }
                }
            }
        }
    }
}
