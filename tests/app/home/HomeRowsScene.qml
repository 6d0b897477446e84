import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Home

// Two content rows and the continue-watching row under test, with the
// window's arrow-key focus moves.
Rectangle {
    id: root
    property ContentRowModel first
    property ContentRowModel second
    property ContinueWatchingRowModel history
    color: Theme.scaffoldBackground

    DirectionalFocusTraversal {}

    Flickable {
        anchors.fill: parent
        contentHeight: rows.height
        Column {
            id: rows
            width: root.width
            ContentRow {
                objectName: "firstRow"
                width: parent.width
                row: root.first
            }
            ContentRow {
                objectName: "secondRow"
                width: parent.width
                row: root.second
            }
            ContinueWatchingRow {
                objectName: "historyRow"
                width: parent.width
                row: root.history
            }
        }
    }
}
