import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// A selectable chip of the discover wizard: a mood (with its glyph, which a
// check replaces while selected) or a choice of a refine picker (no glyph).
// Click, Enter, Return and Space select it; the wizard draws the focus.
FocusScope {
    id: root
    property string label
    property string glyph
    property bool selected: false
    property string focusKey
    property real minHeight: 44
    signal activated()

    // From the label's own width: the row's is bound to the chip's.
    implicitWidth: (icon.visible ? icon.width + 8 : 0) + labelText.implicitWidth + 20
    implicitHeight: Math.max(root.minHeight, row.implicitHeight + 16)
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
        color: root.selected ? Qt.alpha(Theme.primary, 0.15) : Qt.alpha(Theme.surfaceContainerHigh, 0.5)
        border.width: 2
        border.color: root.activeFocus ? Theme.text
                      : root.selected ? Qt.alpha(Theme.primary, 0.45) : "transparent"
    }
    Row {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        x: 10
        width: root.width - 20
        spacing: 8
        OmbrixIcon {
            id: icon
            visible: root.glyph.length > 0
            anchors.verticalCenter: parent.verticalCenter
            glyph: root.selected ? "\uE226" : root.glyph
            size: 18
            color: Theme.primary
        }
        Text {
            id: labelText
            anchors.verticalCenter: parent.verticalCenter
            width: row.width - (icon.visible ? icon.width + row.spacing : 0)
            text: root.label
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: (FocusToolkit.tv ? 15 : 13) * Theme.textScale
            font.weight: root.selected ? Font.Bold : Font.Medium
            color: root.selected ? Theme.text : Theme.mutedText
        }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.activated()
    }
}
