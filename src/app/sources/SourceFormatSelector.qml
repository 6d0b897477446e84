pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Kit

// The switch between the two source formats. `formatChosen` fires only for
// the option that is not selected. The options stack when the row is narrow
// and the text large.
Rectangle {
    id: root
    property bool xtream: true
    signal formatChosen(bool xtream)
    readonly property bool stacked: root.width < 240 && Theme.textScale >= 1.5

    implicitHeight: grid.implicitHeight + 8
    implicitWidth: 240
    radius: 16
    color: Theme.surface
    border.color: Theme.outline
    border.width: 1

    GridLayout {
        id: grid
        anchors.fill: parent
        anchors.margins: 4
        columns: root.stacked ? 1 : 2
        rowSpacing: 4
        columnSpacing: 4

        Repeater {
            model: [true, false]
            delegate: AbstractButton {
                id: option
                required property bool modelData
                readonly property bool selected: option.modelData === root.xtream
                objectName: option.modelData ? "formatXtream" : "formatM3u"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                implicitHeight: Math.max(44, option.implicitContentHeight + 16)
                text: option.modelData ? "Xtream Codes" : "M3U"
                focusPolicy: Qt.StrongFocus
                checkable: false
                checked: option.selected
                Accessible.role: Accessible.RadioButton
                Accessible.name: option.text
                Accessible.checked: option.selected
                onClicked: if (!option.selected) root.formatChosen(option.modelData)
                Keys.onReturnPressed: option.clicked()
                background: Rectangle {
                    radius: 12
                    color: option.selected ? KitStyle.withAlpha(Theme.primary, 0.18) : "transparent"
                    border.width: option.activeFocus ? 2 : (option.selected ? 1 : 0)
                    border.color: option.activeFocus ? Theme.primary : Theme.outline
                }
                contentItem: Label {
                    text: option.text
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.bold: option.selected
                    color: option.selected ? Theme.primary : Theme.text
                }
            }
        }
    }
}
