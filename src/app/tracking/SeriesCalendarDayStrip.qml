pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// The seven day cells of the week, Monday first; a day outside the window
// is dimmed, does nothing and leaves the focus chain.
Row {
    id: strip
    // The model's day maps.
    property var days: []
    property bool narrow: false
    property int selectedIndex: -1
    signal chosen(int index)
    readonly property real gap: strip.narrow ? 2 : 4
    spacing: 2 * strip.gap

    function focusCell(index: int) {
        const cell = cells.itemAt(index) as TvFocusable
        if (cell) cell.forceActiveFocus()
    }

    Repeater {
        id: cells
        model: strip.days
        delegate: TvFocusable {
            id: cell
            required property var modelData  // a day map of the strip
            required property int index
            objectName: "calendarDay" + cell.index
            readonly property bool inWindow: cell.modelData.inWindow
            readonly property bool selected: cell.inWindow && cell.index === strip.selectedIndex
            width: (strip.width - 6 * strip.spacing) / 7
            height: 80
            borderRadius: 12
            enabled: cell.inWindow
            activeFocusOnTab: cell.inWindow
            opacity: cell.inWindow ? 1 : 0.35
            Accessible.role: Accessible.Button
            Accessible.name: cell.modelData.fullDate
            Accessible.selected: cell.selected
            onSelect: strip.chosen(cell.index)

            Rectangle {
                anchors.fill: parent
                radius: 12
                color: cell.selected ? Qt.alpha(Theme.primary, 0.28) : Theme.card
                border.width: cell.selected ? 2 : 1
                border.color: cell.selected ? Theme.primary : Theme.hairline
            }
            Column {
                anchors.centerIn: parent
                width: parent.width - 4
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: cell.modelData.weekday
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: 11
                    color: Theme.onSurfaceVariant
                }
                Item { width: 1; height: 2 }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: cell.modelData.dayOfMonth
                    textFormat: Text.PlainText
                    font.pixelSize: 18
                    font.weight: 800
                    color: cell.modelData.today ? Theme.primary : Theme.text
                }
                Item { width: 1; height: 4 }
                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: cell.modelData.hasEpisodes ? 6 : 3
                    height: width
                    radius: width / 2
                    color: cell.modelData.hasEpisodes ? Theme.primary : Theme.mutedText
                }
            }
        }
    }
}
