import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Home

// Two content rows and the continue-watching row under test, each in the
// TV row wrapper the home list gives it, with the window's arrow-key focus
// moves, and the item menus opened as the application opens them.
Rectangle {
    id: root
    property ContentRowModel first
    property ContentRowModel second
    property ContinueWatchingRowModel history
    property ContentQuickActionsHost menus
    color: Theme.scaffoldBackground

    DirectionalFocusTraversal {}
    Connections {
        target: root.menus
        function onSheetRequested(model) {
            const sheet = quickActionsSheet.createObject(root, { "model": model })
            sheet.closed.connect(() => sheet.destroy())
            sheet.open()
        }
    }
    Component {
        id: quickActionsSheet
        ContentQuickActionsSheet {}
    }

    Flickable {
        anchors.fill: parent
        contentHeight: rows.height
        Column {
            id: rows
            width: root.width
            TvCenteredRow {
                width: parent.width
                height: firstRow.height
                tv: root.first.cards.tv
                ContentRow {
                    id: firstRow
                    objectName: "firstRow"
                    width: parent.width
                    row: root.first
                }
            }
            TvCenteredRow {
                width: parent.width
                height: secondRow.height
                tv: root.second.cards.tv
                ContentRow {
                    id: secondRow
                    objectName: "secondRow"
                    width: parent.width
                    row: root.second
                }
            }
            TvCenteredRow {
                width: parent.width
                height: historyRow.height
                tv: root.first.cards.tv
                ContinueWatchingRow {
                    id: historyRow
                    objectName: "historyRow"
                    width: parent.width
                    row: root.history
                }
            }
        }
    }
}
