import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// A type card of the discover wizard's first step: a full-width row with
// its glyph tile, its label and, while selected, a check.
FocusScope {
    id: root
    property string label
    property string glyph
    property bool selected: false
    property string focusKey
    signal activated()

    implicitHeight: content.implicitHeight + 24
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: root.label
    Accessible.checkable: true
    Accessible.checked: root.selected
    Accessible.onPressAction: root.activated()
    Keys.onReturnPressed: root.activated()
    Keys.onEnterPressed: root.activated()
    Keys.onSpacePressed: root.activated()
    onActiveFocusChanged: if (root.activeFocus) FocusToolkit.ensureVerticalFocusVisible(root)

    Rectangle {
        anchors.fill: parent
        radius: 16
        color: root.selected ? Qt.alpha(Theme.primary, 0.12) : Qt.alpha(Theme.surfaceContainerHigh, 0.45)
        border.width: 2
        border.color: root.activeFocus ? Theme.text
                      : root.selected ? Qt.alpha(Theme.primary, 0.45) : "transparent"
    }
    Row {
        id: content
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        width: root.width - 24
        spacing: 16
        Rectangle {
            id: tile
            anchors.verticalCenter: parent.verticalCenter
            width: tileIcon.width + 16
            height: tileIcon.height + 16
            radius: 12
            color: Qt.alpha(Theme.primary, root.selected ? 0.22 : 0.08)
            OmbrixIcon {
                id: tileIcon
                anchors.centerIn: parent
                glyph: root.glyph
                size: 18
                color: Theme.primary
            }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: content.width - tile.width - check.width - 2 * content.spacing
            text: root.label
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: 15 * Theme.textScale
            font.weight: root.selected ? Font.Bold : Font.Medium
            color: Theme.text
        }
        OmbrixIcon {
            id: check
            anchors.verticalCenter: parent.verticalCenter
            opacity: root.selected ? 1 : 0
            glyph: "\uE226"
            size: 22
            color: Theme.primary
        }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.activated()
    }
}
