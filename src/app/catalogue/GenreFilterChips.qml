import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Catalogue

// The genre chips of a films or series tab: "All" and the genres, the
// selected one filled, in one sideways-scrolling row (nothing at all when
// there is no genre). Activating a chip reports it to the model; on TV the
// focused chip shows a pill ring with a glow and Down runs `focusPlatforms`
// (taken when it answers true).
HorizontalScrollView {
    id: root
    required property GenreChipsModel chips
    // A function answering whether focus moved (or null), so untyped.
    property var focusPlatforms: null
    readonly property bool tv: FocusToolkit.tv
    signal chipFocused(Item chip)

    height: root.count > 0 ? 46 : 0
    visible: root.count > 0
    spacing: 6
    orientation: ListView.Horizontal
    model: root.chips.labels
    keyNavigationEnabled: true
    delegate: FocusScope {
        id: chip
        required property string modelData
        required property int index
        readonly property bool selected: chip.index === root.chips.selectedIndex
        objectName: "genreChip-" + chip.index
        width: pill.implicitWidth
        height: 46
        activeFocusOnTab: true
        Accessible.role: Accessible.Button
        Accessible.name: chip.modelData
        Accessible.checked: chip.selected
        onActiveFocusChanged: if (chip.activeFocus) root.chipFocused(chip)
        Keys.onPressed: (event) => {
            if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Select
                    || event.key === Qt.Key_Space) {
                root.chips.activate(chip.index)
                event.accepted = true
            } else if (event.key === Qt.Key_Down && root.focusPlatforms) {
                event.accepted = root.focusPlatforms() === true
            }
        }
        // The TV ring's glow: soft rings fading out over 10 px round the pill.
        Item {
            objectName: "genreChipGlow"
            anchors.fill: pill
            visible: opacity > 0
            opacity: root.tv && chip.activeFocus ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 120 } }
            Repeater {
                model: 4
                Rectangle {
                    required property int index
                    anchors.fill: parent
                    anchors.margins: -(1 + index * 2.5)
                    radius: height / 2
                    color: "transparent"
                    border.width: 2.5
                    border.color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b,
                                          0.4 * (1 - index / 4))
                }
            }
        }
        Rectangle {
            id: pill
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: label.implicitWidth + 28
            width: implicitWidth
            height: 34
            radius: height / 2
            color: chip.selected ? Theme.primary : Theme.surfaceContainerHigh
            border.width: chip.activeFocus ? 2.5 : (chip.selected ? 1 : 0)
            border.color: chip.activeFocus ? (root.tv ? Theme.primary : KitStyle.focusRing) : Theme.outline
            Behavior on border.width { NumberAnimation { duration: 120 } }
            Behavior on border.color { ColorAnimation { duration: 120 } }
            Text {
                id: label
                anchors.centerIn: parent
                text: chip.modelData
                textFormat: Text.PlainText
                font.family: Theme.labelSmall.font.family
                font.pixelSize: Theme.labelSmall.font.pixelSize
                font.weight: Font.DemiBold
                color: chip.selected ? Theme.onPrimary : Theme.text
            }
        }
        MouseArea {
            anchors.fill: pill
            cursorShape: Qt.PointingHandCursor
            onClicked: root.chips.activate(chip.index)
        }
    }
}
