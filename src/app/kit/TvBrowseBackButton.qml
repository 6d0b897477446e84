import QtQuick
import QtQuick.Layouts
import Ombrix.Runtime

// The "back" button at the top of a browse list: a back arrow and the
// label on the card colour, at least 48 high. Enter, numpad Enter, Select
// or a click run `pressed`; Up never moves focus from it: it runs `up`
// (the catalogue tabs pass the move to their filter header).
TvFocusable {
    id: root
    property string label
    property string backGlyph: FocusToolkit.backGlyph
    signal pressed()
    signal up()

    implicitWidth: row.implicitWidth + 24
    implicitHeight: Math.max(48, row.implicitHeight + 12)
    onSelect: root.pressed()
    Keys.onUpPressed: (event) => {
        root.up()
        event.accepted = true
    }
    Accessible.role: Accessible.Button
    Accessible.name: root.label

    Rectangle {
        anchors.fill: parent
        radius: Theme.radiusMedium
        color: Theme.card
    }
    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 4
        Text {
            text: root.backGlyph
            textFormat: Text.PlainText
            font: Theme.iconFont(20)
            color: Theme.mutedText
            Accessible.ignored: true
            transform: Scale {
                origin.x: 10
                xScale: Qt.application.layoutDirection === Qt.RightToLeft ? -1 : 1
            }
        }
        Text {
            Layout.fillWidth: true
            text: root.label
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: Theme.labelLarge.font
            color: Theme.text
        }
    }
}
