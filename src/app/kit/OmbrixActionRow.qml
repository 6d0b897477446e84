import QtQuick
import QtQuick.Templates as T
import Ombrix.Runtime
import Ombrix.Kit

// One entry of an action menu: a leading glyph (a spinner while `loading`),
// the title, an optional subtitle, an optional trailing item and, at the
// end, a chevron (`showChevron`) or, for a selected picker row
// (`showCheckWhenSelected`), a check mark. `interactive: false` makes an
// information row: dimmed, announced as disabled, deaf to taps and keys. A
// click, Space or Enter (once, however long it is held) emits `activated`.
T.AbstractButton {
    id: root
    property string glyph
    property string title
    property string subtitle
    property alias interactive: logic.interactive
    property alias loading: logic.loading
    property alias selected: logic.selected
    property alias showCheckWhenSelected: logic.showCheckWhenSelected
    property alias showChevron: logic.showChevron
    property Item trailing: null
    // The title in the theme's destructive colour.
    property bool destructive: false
    // The leading glyph in this colour instead of the row's own (unset:
    // transparent).
    property color glyphColor: "transparent"
    readonly property bool isActionRow: true
    signal activated()

    ActionRowLogic {
        id: logic
        focused: root.activeFocus
        onActivated: root.activated()
    }

    // An information row stays enabled where it may take focus (TV mode),
    // so the remote can land on it; taps and keys still do nothing there.
    enabled: logic.enabled || logic.focusable
    focusPolicy: logic.focusable ? Qt.StrongFocus : Qt.NoFocus
    hoverEnabled: true
    width: parent ? parent.width : implicitWidth
    implicitWidth: 320
    implicitHeight: Math.max(56, implicitContentHeight + topPadding + bottomPadding)
    leftPadding: 12
    rightPadding: 12
    topPadding: 8
    bottomPadding: 8
    Accessible.role: Accessible.Button
    Accessible.name: root.title
    Accessible.description: root.subtitle
    Accessible.selected: root.selected
    onClicked: logic.activate()
    Keys.onPressed: (event) => event.accepted = logic.keyPressed(event.key, event.modifiers, event.isAutoRepeat)
    Keys.onReleased: (event) => event.accepted = event.key === Qt.Key_Space
    Keys.onUpPressed: root.nextItemInFocusChain(false).forceActiveFocus(Qt.TabFocusReason)
    Keys.onDownPressed: root.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)

    // Rows in a group draw the divider above themselves, but the first.
    readonly property bool dividerAbove: root.parent !== null
                                         && root.parent.objectName === "ombrixActionGroupColumn"
                                         && root.y > 0

    contentItem: Row {
        spacing: 12
        Item {
            width: 24
            height: 24
            anchors.verticalCenter: parent.verticalCenter
            Accessible.ignored: true
            OmbrixCircularProgress {
                visible: root.loading
                anchors.centerIn: parent
                width: 16
                height: 16
                strokeWidth: 2
                color: logic.secondaryColor
            }
            OmbrixIcon {
                visible: !root.loading && root.glyph.length > 0
                anchors.centerIn: parent
                glyph: root.glyph
                size: 22
                color: root.glyphColor.a > 0 && logic.enabled ? root.glyphColor : logic.leadingColor
            }
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 36 - (root.trailing ? root.trailing.width + 8 : 0)
                   - (logic.endGlyph.length > 0 ? 28 : 0)
            Text {
                objectName: "actionRowTitle"
                width: parent.width
                text: root.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Theme.bodyMedium.font.family
                font.pointSize: Theme.bodyMedium.font.pointSize
                font.weight: Font.DemiBold
                color: root.destructive && logic.enabled ? Theme.error : logic.titleColor
            }
            Text {
                visible: root.subtitle.length > 0
                width: parent.width
                text: root.subtitle
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.bodySmall.font
                color: logic.secondaryColor
            }
        }
        Item {
            visible: root.trailing !== null
            width: root.trailing ? root.trailing.width : 0
            height: root.trailing ? root.trailing.height : 0
            anchors.verticalCenter: parent.verticalCenter
            children: root.trailing ? [root.trailing] : []
        }
        OmbrixIcon {
            objectName: "actionRowEndGlyph"
            visible: logic.endGlyph.length > 0
            anchors.verticalCenter: parent.verticalCenter
            glyph: logic.endGlyph
            mirrored: logic.endGlyphMirrored
            size: 20
            color: logic.secondaryColor
        }
    }

    background: Item {
        Rectangle {
            anchors.fill: parent
            color: root.down && logic.enabled ? KitStyle.withAlpha(KitStyle.rowHover, 2)
                                              : root.hovered && logic.enabled ? KitStyle.rowHover : "transparent"
        }
        Rectangle {
            visible: root.dividerAbove
            x: 48
            width: parent.width - 48 - 12
            height: 1
            color: KitStyle.divider
        }
        Rectangle {
            objectName: "actionRowFocusFrame"
            anchors.fill: parent
            // In TV mode any focus shows it, 3 wide.
            visible: root.visualFocus || (FocusToolkit.tv && root.activeFocus)
            radius: 16
            color: "transparent"
            border.color: FocusToolkit.tv ? Theme.tvFocusBorderColor : KitStyle.focusRing
            border.width: FocusToolkit.tv ? 3 : 2
        }
    }
}
