import QtQuick
import QtQuick.Layouts
import Ombrix.Runtime

// A list row with a checkbox at its end, at least 48 high: the title and an
// optional subtitle; Enter, numpad Enter, Select or a click ask to flip the
// value (`toggled(!checked)`). Focus tints the row (in TV mode the primary
// colour at 16 % inside a primary border; it never shifts).
TvFocusable {
    id: root
    property string title
    property string subtitle
    property bool checked: false
    property string checkGlyph: FocusToolkit.checkGlyph
    signal toggled(bool checked)

    implicitWidth: row.implicitWidth + 32
    implicitHeight: Math.max(48, row.implicitHeight + 16)
    defaultDecoration: false
    onSelect: root.toggled(!root.checked)
    Accessible.role: Accessible.CheckBox
    Accessible.name: root.title
    Accessible.description: root.subtitle
    Accessible.checkable: true
    Accessible.checked: root.checked

    Rectangle {
        objectName: "tvCheckboxTileBackground"
        anchors.fill: parent
        radius: 12
        // TV: the primary colour at 16 % behind a focused row.
        color: root.focused ? (root.tv ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.16)
                                       : Theme.surfaceContainerHigh)
                            : hover.hovered ? Theme.surfaceContainer : "transparent"
        border.width: 2.5
        border.color: root.focused ? (root.tv ? Theme.primary : Theme.tvFocusBorderColor) : "transparent"
        Behavior on color { ColorAnimation { duration: 120 } }
    }
    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 16
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                Layout.fillWidth: true
                text: root.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.bodyLarge.font
                color: root.enabled ? Theme.onSurface : Theme.faintText
            }
            Text {
                Layout.fillWidth: true
                visible: root.subtitle.length > 0
                text: root.subtitle
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.bodyMedium.font
                color: Theme.onSurfaceVariant
            }
        }
        Rectangle {
            objectName: "tvCheckboxBox"
            implicitWidth: 20
            implicitHeight: 20
            radius: 4
            color: root.checked ? Theme.primary : "transparent"
            border.width: root.checked ? 0 : 2
            border.color: root.enabled ? Theme.onSurfaceVariant : Theme.faintText
            Text {
                anchors.centerIn: parent
                visible: root.checked
                text: root.checkGlyph
                textFormat: Text.PlainText
                font: Theme.iconFont(14)
                color: Theme.onPrimary
                Accessible.ignored: true
            }
        }
    }
    HoverHandler {
        id: hover
    }
}
