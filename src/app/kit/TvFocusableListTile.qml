import QtQuick
import QtQuick.Layouts
import Ombrix.Runtime

// A list row that the keyboard and the remote operate: an optional leading
// glyph and the title; Enter, numpad Enter, Select or a click run `tapped`.
// Focus tints the row (it never shifts: its border is always there).
TvFocusable {
    id: root
    property string leadingGlyph
    property string title
    // The glyph's and title's colour when set (a sign-out row's danger tone).
    property color tint: "transparent"
    signal tapped()

    implicitWidth: row.implicitWidth + 32
    implicitHeight: Math.max(56, row.implicitHeight + 16)
    defaultDecoration: false
    onSelect: root.tapped()
    Accessible.role: Accessible.Button
    Accessible.name: root.title

    Rectangle {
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
        Text {
            visible: root.leadingGlyph.length > 0
            text: root.leadingGlyph
            textFormat: Text.PlainText
            font: Theme.iconFont(24)
            color: !root.enabled ? Theme.faintText : root.tint.a > 0 ? root.tint : Theme.onSurfaceVariant
            Accessible.ignored: true
        }
        Text {
            Layout.fillWidth: true
            text: root.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: Theme.bodyLarge.font
            color: !root.enabled ? Theme.faintText : root.tint.a > 0 ? root.tint : Theme.onSurface
        }
    }
    HoverHandler {
        id: hover
    }
}
