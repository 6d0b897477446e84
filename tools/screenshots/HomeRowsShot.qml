import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Home

// The home rows for the screenshots: `part` 0 the content rows, 1 the
// continue-watching rows and the coming-soon sheet, 2 the lists rows (on
// TV everything in one picture).
Rectangle {
    id: root
    property ContentRowModel poster
    property ContentRowModel wide
    property ContentRowModel large
    property ContinueWatchingRowModel history
    property ContinueWatchingRowModel wideHistory
    property MyListsRowModel lists
    property MyListsRowModel largeLists
    property ComingSoonSheetModel sheet
    property int part: 0
    readonly property bool tv: root.poster.cards.tv
    color: Theme.scaffoldBackground

    Flickable {
        anchors.fill: parent
        contentHeight: column.height
        interactive: false
        Column {
            id: column
            width: root.width
            ContentRow {
                visible: root.tv || root.part === 0
                width: parent.width
                row: root.poster
            }
            ContentRow {
                visible: root.tv || root.part === 0
                width: parent.width
                row: root.wide
            }
            ContentRow {
                visible: root.tv || root.part === 0
                width: parent.width
                row: root.large
            }
            ContinueWatchingRow {
                visible: root.tv || root.part === 1
                width: parent.width
                row: root.history
            }
            ContinueWatchingRow {
                visible: root.tv || root.part === 1
                width: parent.width
                row: root.wideHistory
            }
            MyListsRow {
                visible: root.tv || root.part === 2
                width: parent.width
                row: root.lists
            }
            MyListsRow {
                visible: root.tv || root.part === 2
                width: parent.width
                row: root.largeLists
            }
        }
    }
    Rectangle {
        visible: !root.tv && root.part === 1
        anchors.bottom: parent.bottom
        width: parent.width
        height: sheetContent.height
        color: Theme.scaffoldBackground
        radius: 20
        border.color: Qt.rgba(1, 1, 1, 0.08)
        ComingSoonSheet {
            id: sheetContent
            width: parent.width
            model: root.sheet
        }
    }
}
