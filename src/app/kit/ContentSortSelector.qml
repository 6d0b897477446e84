pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// The sort drop-down of a poster grid: a sort glyph, the current order's
// label (one line, cut at its end) and a chevron in an outlined box, 48 high
// on TV and 40 otherwise, with a thicker primary border while focused on
// TV. A click, Enter, Select or Space opens the orders as an action menu (a
// centred dialog on TV) at most 70 % of the window's height; choosing one
// reports it to `model`. On TV, with `ensureVisibleOnFocus`, gaining focus
// scrolls its page to line it up with the top.
FocusScope {
    id: root
    required property ContentSortSelectorModel model
    property bool ensureVisibleOnFocus: false
    readonly property bool tv: FocusToolkit.tv
    readonly property bool menuOpen: menu.opened

    implicitWidth: 220
    // The width that shows the current order's label whole.
    readonly property real fittingWidth: Math.ceil(label.implicitWidth) + 18 + 19 + 12 + 18
    implicitHeight: root.tv ? 48 : 40
    activeFocusOnTab: true
    Accessible.role: Accessible.ComboBox
    Accessible.name: AppLocalizations.contentSortLabel
    Accessible.description: root.model.label

    function openMenu() { menu.open() }

    onActiveFocusChanged: {
        if (root.activeFocus && root.ensureVisibleOnFocus) FocusToolkit.alignFocusedToStart(root)
    }
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Select
                || event.key === Qt.Key_Space) {
            root.openMenu()
            event.accepted = true
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: "transparent"
        border.width: root.tv && root.activeFocus ? 2.5 : 1
        border.color: root.tv && root.activeFocus ? Theme.primary : Theme.outline
        Behavior on border.width { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }
    }
    Row {
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 8
        spacing: 6
        OmbrixIcon {
            anchors.verticalCenter: parent.verticalCenter
            glyph: Glyphs.filter
            size: 18
            color: Theme.onSurfaceVariant
        }
        Text {
            id: label
            objectName: "sortLabel"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 18 - 19 - 12
            text: root.model.label
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font: Theme.bodyMedium.font
            color: Theme.text
        }
        OmbrixIcon {
            anchors.verticalCenter: parent.verticalCenter
            glyph: Glyphs.chevronDown
            size: 19
            color: Theme.onSurfaceVariant
        }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            root.forceActiveFocus(Qt.MouseFocusReason)
            root.openMenu()
        }
    }

    OmbrixActionMenu {
        id: menu
        objectName: "sortMenu"
        // Back to the selector unless the focus moved on while the menu
        // faded out (its exit ends well after the choice under load).
        onClosed: {
            const now = root.Window.activeFocusItem
            if (now === null || now === root.Window.contentItem) root.forceActiveFocus(Qt.OtherFocusReason)
        }
        Flickable {
            id: entries
            width: parent ? parent.width : 360
            height: Math.min(group.implicitHeight,
                             root.model.menuMaxHeight(root.Window.height > 0 ? root.Window.height : 800) - 32)
            contentHeight: group.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            OmbrixActionGroup {
                id: group
                width: entries.width
                Repeater {
                    model: root.model.entries
                    OmbrixActionRow {
                        // One entry map {key, label} of the model's list.
                        required property var modelData
                        required property int index
                        objectName: "sortEntry-" + modelData.key
                        title: modelData.label
                        selected: index === root.model.currentIndex
                        showCheckWhenSelected: true
                        onActiveFocusChanged: {
                            if (!activeFocus) return
                            const top = mapToItem(group, 0, 0).y
                            if (top < entries.contentY) entries.contentY = top
                            else if (top + height > entries.contentY + entries.height)
                                entries.contentY = top + height - entries.height
                        }
                        onActivated: {
                            menu.close()
                            root.model.choose(index)
                        }
                    }
                }
            }
        }
    }
}
