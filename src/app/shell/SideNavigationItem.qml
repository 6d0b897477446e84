import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Shell

// One entry of the side rail: an icon centred in the 48-wide start column
// and, while the rail is wide, its label (and subtitle) fading in with
// `labelOpacity`. Focused entries draw inverted; the selected one carries a
// tint and, unfocused, a short bar at its start. Click, Enter, Return or
// Space activates it once per press (held keys do not repeat).
//
//   SideNavigationItem { symbol: Symbols.Home; label: "Home"; onActivated: … }
Item {
    id: root
    property int symbol: -1
    property string label
    property string subtitle
    property string semanticLabel: root.label
    property real labelOpacity: 0
    property real labelWidth: 144
    property bool selected: false
    property bool toggle: false
    property bool expandedState: false
    property real iconSize: 22
    property bool reducedMotion: false
    // TV form: the next-direction arrow asks to move into the content, Up
    // and Down focus the entries above and below (used up even without
    // one); no tooltip.
    property bool tv: false
    property Item upTarget: null
    property Item downTarget: null
    signal moveRight()
    // Replaces the symbol (the profile's tile).
    default property alias iconContent: iconBox.data
    signal activated()

    readonly property bool focused: root.activeFocus
    readonly property bool hovered: hover.containsMouse

    activeFocusOnTab: true
    implicitHeight: ShellLayout.railItemHeight(root.tv, (root.tv ? 13 : 14) * Theme.textScale)
    // A newly focused entry scrolls into the rail's view.
    onActiveFocusChanged: if (root.activeFocus) FocusToolkit.revealInScrollView(root, root.reducedMotion)

    readonly property color inverseBackground: Theme.dark ? "#E6E7EA" : Theme.onSurface
    readonly property color inverseContent: Theme.dark ? "#101114" : Theme.surface
    readonly property color content: root.focused ? root.inverseContent : Theme.onSurface

    Rectangle {
        id: box
        x: 8
        width: root.width - 16
        height: root.height
        radius: 10
        color: root.focused ? root.inverseBackground
             : root.selected ? Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.12)
             : root.hovered ? Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.07)
             : "transparent"
        clip: true

        Rectangle {
            visible: root.selected && !root.focused
            anchors.left: parent.left
            anchors.leftMargin: 3
            width: 3
            height: 16
            radius: 2
            anchors.verticalCenter: parent.verticalCenter
            color: Theme.onSurface
        }
        Item {
            id: iconBox
            anchors.left: parent.left
            width: 48
            height: parent.height
            OmbrixSymbolIcon {
                visible: root.symbol >= 0
                anchors.centerIn: parent
                symbol: root.symbol >= 0 ? root.symbol : Symbols.Home
                size: root.iconSize
                color: root.content
            }
        }
        Item {
            visible: root.label.length > 0
            anchors.left: parent.left
            anchors.leftMargin: 54
            width: Math.max(0, box.width - 64)
            height: parent.height
            clip: true
            opacity: root.labelOpacity
            Column {
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                width: root.labelWidth
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft
                    text: root.label
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.family: Theme.labelLarge.font.family
                    font.pixelSize: (root.tv ? 13 : 14) * Theme.textScale
                    font.weight: Font.DemiBold
                    lineHeight: 1.2
                    color: root.content
                }
                Text {
                    visible: root.subtitle.length > 0
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft
                    text: root.subtitle
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.family: Theme.labelLarge.font.family
                    font.pixelSize: 11 * Theme.textScale
                    font.weight: Font.Medium
                    color: Qt.rgba(root.content.r, root.content.g, root.content.b, 0.75)
                }
            }
        }
    }

    // The tooltip waits for the pointer to move over the entry: an entry
    // that slides under a still pointer (the rail widening, a reveal
    // scroll) raises none.
    property bool pointerMoved: false
    property point hoverStart
    MouseArea {
        id: hover
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            root.pointerMoved = false
            root.activated()
        }
        onContainsMouseChanged: {
            root.pointerMoved = false
            if (hover.containsMouse) root.hoverStart = hover.mapToItem(null, hover.mouseX, hover.mouseY)
        }
        onPositionChanged: (mouse) => {
            const at = hover.mapToItem(null, mouse.x, mouse.y)
            if (Math.abs(at.x - root.hoverStart.x) + Math.abs(at.y - root.hoverStart.y) > 1)
                root.pointerMoved = true
        }
    }
    onWidthChanged: root.pointerMoved = false
    Keys.onPressed: (event) => {
        root.pointerMoved = false
        if (root.tv) {
            const key = FocusToolkit.logicalKey(event.key)
            if (key === FocusToolkit.nextNavigationKey()) {
                event.accepted = true
                root.moveRight()
                return
            }
            if (key === "ArrowUp" || key === "ArrowDown") {
                event.accepted = true
                const target = key === "ArrowUp" ? root.upTarget : root.downTarget
                if (target) target.forceActiveFocus(Qt.TabFocusReason)
                return
            }
        }
        const name = FocusToolkit.logicalKey(event.key)
        const activation = name === "Enter" || name === "Select" || name === "Space"
        if (!activation) return
        event.accepted = true
        if (!event.isAutoRepeat) root.activated()
    }

    Accessible.role: Accessible.Button
    Accessible.name: root.semanticLabel
    Accessible.selected: root.selected
    Accessible.onPressAction: root.activated()

    // Beside the entry, on the content's side, level with it.
    OmbrixToolTip {
        objectName: "railTooltip"
        text: root.semanticLabel
        shown: !root.tv && root.hovered && root.pointerMoved && root.semanticLabel.length > 0
        x: root.LayoutMirroring.enabled ? -width - 12 : root.width + 12
        y: (root.height - height) / 2
    }
}
