pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Home

// The card style selector of the reorder sheet: three tiles (poster, wide,
// large), each a pictogram of the card shape over the style's label; the
// selected one in the primary colours. Side by side when three of the
// widest label (+ 32) fit, else stacked. At most 600 wide, centred.
Item {
    id: selector
    // 0 poster, 1 wide, 2 large.
    property int selected: 0
    signal chosen(int style)

    // The three labels, by style (a list).
    readonly property var labels: [AppLocalizations.homeCardPoster, AppLocalizations.homeCardWide,
                                   AppLocalizations.homeCardLarge]
    readonly property real area: Math.min(selector.width, 600)
    readonly property real widest: Math.max(m0.advanceWidth, m1.advanceWidth, m2.advanceWidth)
    readonly property bool sideBySide: selector.area >= 3 * (selector.widest + 32)
    implicitHeight: tiles.implicitHeight

    TextMetrics { id: m0; font: Theme.labelLarge.font; text: selector.labels[0] }
    TextMetrics { id: m1; font: Theme.labelLarge.font; text: selector.labels[1] }
    TextMetrics { id: m2; font: Theme.labelLarge.font; text: selector.labels[2] }

    Grid {
        id: tiles
        anchors.horizontalCenter: parent.horizontalCenter
        columns: selector.sideBySide ? 3 : 1
        spacing: 8
        readonly property real tileWidth: selector.sideBySide ? (selector.area - 16) / 3 : selector.area
        Repeater {
            model: 3
            delegate: Item {
                id: tile
                required property int index
                readonly property bool isSelected: tile.index === selector.selected
                objectName: "homeStyleTile-" + tile.index
                width: tiles.tileWidth
                height: 64
                activeFocusOnTab: true
                Accessible.role: Accessible.Button
                Accessible.name: selector.labels[tile.index]
                Accessible.checkable: true
                Accessible.checked: tile.isSelected
                Keys.onReturnPressed: selector.chosen(tile.index)
                Keys.onEnterPressed: selector.chosen(tile.index)
                Keys.onSpacePressed: selector.chosen(tile.index)
                TapHandler { onTapped: selector.chosen(tile.index) }
                FocusRing { visible: tile.activeFocus }
                Rectangle {
                    anchors.fill: parent
                    radius: 8
                    color: tile.isSelected ? Theme.primaryContainer : "transparent"
                    border.width: 1
                    border.color: tile.isSelected ? Theme.primary : Theme.outlineVariant
                }
                Column {
                    anchors.centerIn: parent
                    spacing: 4
                    Row {
                        anchors.horizontalCenter: parent.horizontalCenter
                        height: 26
                        spacing: 2
                        Repeater {
                            model: tile.index === 0 ? 3 : 2
                            delegate: Rectangle {
                                anchors.verticalCenter: parent.verticalCenter
                                width: tile.index === 0 ? 10 : tile.index === 1 ? 23 : 30
                                height: tile.index === 1 ? 15 : 23
                                radius: 2
                                color: tile.isSelected ? Theme.primary : Theme.onSurfaceVariant
                            }
                        }
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: selector.labels[tile.index]
                        textFormat: Text.PlainText
                        font: Theme.labelLarge.font
                        color: tile.isSelected ? Theme.onPrimaryContainer : Theme.text
                    }
                }
            }
        }
    }
}
