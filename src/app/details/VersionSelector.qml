pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Details

// The versions selector of the action area: an outlined control showing the
// chosen option that opens the list of versions, all-versions sources and
// add-ons. Up and Down move in the list, Enter chooses, Escape closes.
FocusScope {
    id: root
    property VersionSelectorModel versions: null
    property real size: 48
    readonly property bool tv: FocusToolkit.tv

    implicitWidth: Math.min(220, label.implicitWidth + 44)
    implicitHeight: root.size
    width: implicitWidth
    height: implicitHeight
    activeFocusOnTab: true
    Accessible.role: Accessible.ComboBox
    Accessible.name: root.versions?.shownText ?? ""

    Keys.onReturnPressed: menu.open()
    Keys.onEnterPressed: menu.open()
    Keys.onSelectPressed: menu.open()

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: "transparent"
        border.color: root.activeFocus ? Theme.primary : Theme.outlineVariant
        border.width: root.activeFocus ? (root.tv ? 3 : 2) : 1
    }
    Row {
        anchors.centerIn: parent
        spacing: 6
        Text {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, root.width - 44)
            text: root.versions?.shownText ?? ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.family: Theme.labelMedium.font.family
            font.pointSize: Theme.labelMedium.font.pointSize
            font.weight: Font.DemiBold
            color: Theme.onSurface
        }
        OmbrixIcon {
            anchors.verticalCenter: parent.verticalCenter
            glyph: Glyphs.chevronDown
            size: 16
            color: Theme.onSurface
        }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: menu.open()
    }

    Popup {
        id: menu
        y: root.height + 4
        width: root.versions?.menuWidth ?? 200
        height: Math.min(list.contentHeight + 16, 360)
        padding: 8
        modal: false
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onOpened: {
            list.currentIndex = Math.max(0, root.versions?.shownIndex ?? 0)
            list.forceActiveFocus()
        }
        onClosed: root.forceActiveFocus()
        background: Rectangle {
            radius: 12
            color: Theme.surfaceContainerHigh
            border.color: Theme.outlineVariant
        }
        ListView {
            id: list
            anchors.fill: parent
            objectName: "detailVersionList"
            clip: true
            model: root.versions
            keyNavigationEnabled: true
            delegate: Rectangle {
                id: option
                required property int index
                required property string text
                width: ListView.view.width
                height: 40
                radius: 8
                color: ListView.isCurrentItem ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.15) : "transparent"
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    x: 12
                    width: parent.width - 24
                    text: option.text
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.family: Theme.labelMedium.font.family
                    font.pointSize: Theme.labelMedium.font.pointSize
                    font.weight: option.index === (root.versions?.shownIndex ?? -1) ? Font.Bold : Font.DemiBold
                    color: Theme.onSurface
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        menu.close()
                        root.versions?.chooseRow(option.index)
                    }
                }
            }
            Keys.onReturnPressed: list.chooseCurrent()
            Keys.onEnterPressed: list.chooseCurrent()
            Keys.onSelectPressed: list.chooseCurrent()
            function chooseCurrent() {
                const row = list.currentIndex
                menu.close()
                root.versions?.chooseRow(row)
            }
        }
    }
}
