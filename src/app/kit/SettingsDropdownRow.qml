import QtQuick
import QtQuick.Layouts
import Ombrix.Runtime

// A settings row with a dropdown: the two-line label (title, optional
// subtitle), a 12 px gap, then the caller's control (this item's children)
// in a box of the raised colour with 12 px side margins. The box's border
// is the divider colour at width 1, and in TV mode, while the control holds
// the focus, the focus border; changes of the box animate (not under
// reduced motion).
//
//   SettingsDropdownRow {
//       title: …; subtitle: …
//       ComboBox { … }
//   }
Item {
    id: row
    property string title
    property string subtitle
    property bool reducedMotion: false
    // When the focus enters the control, the row is scrolled into view at
    // 0.25 of its scroll view (TV mode).
    property bool revealOnFocus: false
    default property alias control: box.data
    readonly property bool focused: box.activeFocus || row.containsFocus(box)
    onFocusedChanged: if (row.focused && row.revealOnFocus) FocusToolkit.ensureVerticalFocusVisible(row, 0.25)

    function containsFocus(item: Item): bool {
        for (let p = row.Window.activeFocusItem; p; p = p.parent) {
            if (p === item)
                return true
        }
        return false
    }

    implicitWidth: line.implicitWidth + 32
    implicitHeight: line.implicitHeight + 24

    RowLayout {
        id: line
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 12
        anchors.bottomMargin: 12
        spacing: 12
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            Text {
                objectName: "settingsRowTitle"
                Layout.fillWidth: true
                text: row.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Theme.titleMedium.font.family
                font.pointSize: Theme.titleMedium.font.pointSize
                font.weight: Font.DemiBold
                lineHeight: 1.25
                color: Theme.text
            }
            Text {
                objectName: "settingsRowSubtitle"
                Layout.fillWidth: true
                visible: row.subtitle.length > 0
                text: row.subtitle
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.bodySmall.font
                lineHeight: 1.35
                color: Theme.mutedText
            }
        }
        Rectangle {
            id: frame
            Layout.alignment: Qt.AlignVCenter
            implicitWidth: box.childrenRect.width + 24
            implicitHeight: Math.max(40, box.childrenRect.height)
            radius: Theme.radiusSmall
            color: Theme.raised
            border.width: FocusToolkit.tv && row.focused ? Theme.focusBorderWidth : 1
            border.color: FocusToolkit.tv && row.focused ? Theme.primary : Theme.hairline
            Behavior on border.width {
                enabled: !row.reducedMotion
                NumberAnimation { duration: Theme.durationShort }
            }
            Item {
                id: box
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
            }
        }
    }
}
