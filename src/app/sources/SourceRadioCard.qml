pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// One selectable card of the profile wizard's source step: a radio dot, the
// title over the subtitle, and an optional child (this item's children)
// shown under them only while the card is selected. Space, Enter or a click
// on the row chooses it.
FocusScope {
    id: root
    property string title
    property string subtitle
    property bool selected: false
    default property alias content: extra.data
    signal chosen()

    implicitHeight: frame.implicitHeight
    activeFocusOnTab: true

    Rectangle {
        id: frame
        anchors.fill: parent
        implicitHeight: column.implicitHeight + 28
        radius: 16
        color: Theme.card
        border.width: root.selected ? 2 : 1
        border.color: root.selected ? Theme.primary : Theme.outlineVariant

        Column {
            id: column
            x: 14
            y: 14
            width: parent.width - 28
            spacing: 12

            Item {
                id: row
                width: parent.width
                height: Math.max(24, texts.implicitHeight)
                Accessible.role: Accessible.RadioButton
                Accessible.name: root.title
                Accessible.checked: root.selected
                Accessible.checkable: true

                Rectangle {
                    id: dot
                    width: 22
                    height: 22
                    radius: 11
                    anchors.verticalCenter: parent.verticalCenter
                    color: "transparent"
                    border.width: 2
                    border.color: root.selected ? Theme.primary : Theme.outlineVariant
                    Rectangle {
                        visible: root.selected
                        anchors.centerIn: parent
                        width: 10
                        height: 10
                        radius: 5
                        color: Theme.primary
                    }
                }
                Column {
                    id: texts
                    anchors.left: dot.right
                    anchors.leftMargin: 12
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    Text {
                        width: parent.width
                        text: root.title
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: 18 * Theme.textScale
                        font.weight: Font.DemiBold
                        color: Theme.text
                    }
                    Text {
                        width: parent.width
                        visible: text.length > 0
                        text: root.subtitle
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: 13 * Theme.textScale
                        color: Theme.mutedText
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.chosen()
                }
                FocusRing {
                    visible: root.activeFocus && !extra.activeFocus
                    cornerRadius: 12
                }
            }
            Column {
                id: extra
                visible: root.selected && extra.children.length > 0
                width: parent.width
                spacing: 8
            }
        }
    }
    Keys.onSpacePressed: root.chosen()
    Keys.onReturnPressed: root.chosen()
    Keys.onEnterPressed: root.chosen()
}
