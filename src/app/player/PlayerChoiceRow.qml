import QtQuick
import Ombrix.Runtime
import Ombrix.Domain
import Ombrix.Kit

// One row of a player picker, at least 48 px high: a selection ring (or,
// with `glyph`, that symbol and a check mark on the chosen row) and the
// label; the chosen row has a faint background, the focused one the white
// focus highlight. Enter, Space or Select and a click activate it.
FocusScope {
    id: row
    required property PlayerInput input
    property string label
    property bool selected: false
    property string glyph
    signal activated()

    implicitHeight: Math.max(48, text.implicitHeight + 16)
    activeFocusOnTab: true
    Accessible.role: Accessible.RadioButton
    Accessible.name: row.label
    Accessible.checked: row.selected
    Keys.onPressed: (event) => {
        if (row.input.isActivationKey(event.key)) {
            event.accepted = true
            if (!event.isAutoRepeat)
                row.activated()
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: row.activeFocus ? PlayerPanelPalette.focusHighlight
                               : row.selected ? "#14FFFFFF"
                                              : pointer.containsMouse ? "#0DFFFFFF" : "transparent"
    }
    // The selection ring: stroke 2, radius w/2 - 1.5, a dot of 0.45 of that.
    Item {
        id: lead
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 22
        height: 22
        Rectangle {
            visible: row.glyph.length === 0
            anchors.centerIn: parent
            width: 2 * (parent.width / 2 - 1.5) + 2
            height: width
            radius: width / 2
            color: "transparent"
            border.width: 2
            border.color: row.selected ? Theme.primary : "#4DFFFFFF"
        }
        Rectangle {
            visible: row.glyph.length === 0 && row.selected
            anchors.centerIn: parent
            width: 2 * 0.45 * (parent.width / 2 - 1.5)
            height: width
            radius: width / 2
            color: Theme.primary
        }
        OmbrixIcon {
            visible: row.glyph.length > 0
            anchors.centerIn: parent
            glyph: row.glyph
            size: 20
            color: row.selected ? Theme.primary : PlayerPanelPalette.text
        }
    }
    Text {
        id: text
        anchors.left: lead.right
        anchors.right: check.visible ? check.left : parent.right
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        text: row.label
        textFormat: Text.PlainText
        color: row.glyph.length > 0 && row.selected ? Theme.primary : PlayerPanelPalette.text
        font.pixelSize: 15
        font.weight: row.glyph.length > 0 && row.selected ? Font.Bold : Font.Normal
        elide: Text.ElideRight
    }
    OmbrixIcon {
        id: check
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        visible: row.glyph.length > 0 && row.selected
        glyph: PlayerGlyphs.check
        size: 18
        color: Theme.primary
    }
    MouseArea {
        id: pointer
        anchors.fill: parent
        hoverEnabled: true
        onClicked: row.activated()
    }
}
