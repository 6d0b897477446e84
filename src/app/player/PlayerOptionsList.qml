pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Domain
import Ombrix.Kit

// The entries of the options panel: compact rows with a second line when
// there is one, a chevron (mirrored right to left) or a check mark. The
// first entry takes the focus; Up and Down move it; Enter, Space or Select
// choose.
ListView {
    id: list
    required property PlayerInput input
    signal chosen(int row)

    clip: true
    focus: true
    spacing: 4
    keyNavigationEnabled: true
    currentIndex: 0
    delegate: FocusScope {
        id: row
        required property int index
        required property string entryId
        required property string label
        required property string detail
        required property bool chevron
        required property bool checked
        objectName: "playerOption_" + row.entryId
        width: ListView.view.width
        height: Math.max(48, texts.implicitHeight + 16)
        focus: ListView.isCurrentItem
        Accessible.role: Accessible.Button
        Accessible.name: row.label
        Keys.onPressed: (event) => {
            if (list.input.isActivationKey(event.key)) {
                event.accepted = true
                if (!event.isAutoRepeat)
                    list.chosen(row.index)
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: 10
            color: row.activeFocus ? PlayerPanelPalette.focusHighlight
                                   : pointer.containsMouse ? "#14FFFFFF" : "transparent"
        }
        Column {
            id: texts
            anchors.left: parent.left
            anchors.right: mark.left
            anchors.leftMargin: 12
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                width: parent.width
                text: row.label
                textFormat: Text.PlainText
                color: PlayerPanelPalette.text
                font.pixelSize: 15
                elide: Text.ElideRight
            }
            Text {
                width: parent.width
                visible: row.detail.length > 0
                text: row.detail
                textFormat: Text.PlainText
                color: PlayerPanelPalette.secondaryText
                font.pixelSize: 12
                elide: Text.ElideRight
            }
        }
        OmbrixIcon {
            id: mark
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            visible: row.checked || row.chevron
            glyph: row.checked ? PlayerGlyphs.check : PlayerGlyphs.chevron
            mirrored: !row.checked
            size: 18
            color: row.checked ? Theme.primary : PlayerPanelPalette.secondaryText
        }
        MouseArea {
            id: pointer
            anchors.fill: parent
            hoverEnabled: true
            onClicked: list.chosen(row.index)
        }
    }
}
