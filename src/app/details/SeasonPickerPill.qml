pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Details

// The season picker: with two seasons or more a pill that opens the list
// of seasons (Up and Down move, Enter picks, Escape closes); with one
// season a static pill that takes no focus.
FocusScope {
    id: root
    property EpisodeStripModel strip: null
    readonly property bool multiple: (root.strip?.seasons.length ?? 0) > 1
    readonly property bool tv: FocusToolkit.tv
    signal picked()

    implicitWidth: label.implicitWidth + (root.multiple ? 44 : 24)
    implicitHeight: root.multiple ? 32 : label.implicitHeight + 8
    activeFocusOnTab: root.multiple
    Accessible.role: root.multiple ? Accessible.ComboBox : Accessible.StaticText
    Accessible.name: root.strip?.seasonTitle ?? ""

    Keys.onReturnPressed: if (root.multiple) menu.open()
    Keys.onEnterPressed: if (root.multiple) menu.open()
    Keys.onSelectPressed: if (root.multiple) menu.open()

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: "transparent"
        border.color: root.activeFocus && root.tv ? Theme.primary : Theme.outline
        border.width: root.activeFocus ? 2 : 1
    }
    Row {
        anchors.verticalCenter: parent.verticalCenter
        x: 12
        spacing: 4
        Text {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            text: root.strip?.seasonTitle ?? ""
            textFormat: Text.PlainText
            font.family: Theme.labelMedium.font.family
            font.pointSize: Theme.labelMedium.font.pointSize
            font.weight: Font.Medium
            color: Theme.onSurface
        }
        OmbrixIcon {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.multiple
            glyph: Glyphs.chevronDown
            size: 16
            color: Theme.onSurface
        }
    }
    MouseArea {
        anchors.fill: parent
        enabled: root.multiple
        cursorShape: Qt.PointingHandCursor
        onClicked: menu.open()
    }
    Popup {
        id: menu
        objectName: "seasonPickerMenu"
        y: root.height + 4
        width: Math.max(root.width, 160)
        height: Math.min(list.contentHeight + 16, 360)
        padding: 8
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onOpened: {
            list.currentIndex = root.strip?.seasonIndex ?? 0
            list.forceActiveFocus()
        }
        onClosed: root.forceActiveFocus()
        background: Rectangle {
            radius: 8
            color: Theme.surfaceContainerHigh
            border.color: Theme.outlineVariant
        }
        ListView {
            id: list
            objectName: "seasonPickerList"
            anchors.fill: parent
            clip: true
            // Made only while the list shows: a long series has many
            // seasons, and the page's first frame shows none of them.
            model: menu.visible ? (root.strip?.seasonLabels ?? []) : []
            keyNavigationEnabled: true
            delegate: Rectangle {
                id: option
                required property int index
                required property string modelData
                width: ListView.view.width
                height: 36
                radius: 8
                color: ListView.isCurrentItem ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.15) : "transparent"
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    x: 12
                    text: option.modelData
                    textFormat: Text.PlainText
                    font.family: Theme.labelMedium.font.family
                    font.pointSize: Theme.labelMedium.font.pointSize
                    font.weight: Font.Medium
                    color: Theme.onSurface
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: list.choose(option.index)
                }
            }
            Keys.onReturnPressed: list.choose(list.currentIndex)
            Keys.onEnterPressed: list.choose(list.currentIndex)
            Keys.onSelectPressed: list.choose(list.currentIndex)
            function choose(row: int) {
                menu.close()
                const seasons = root.strip?.seasons ?? []
                if (row >= 0 && row < seasons.length) {
                    root.strip?.selectSeason(seasons[row])
                    root.picked()
                }
            }
        }
    }
}
