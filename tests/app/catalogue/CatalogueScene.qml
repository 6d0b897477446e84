import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Catalogue

// The browse view with the genre chips as its leading header, and one
// category row below it, under test.
Rectangle {
    id: root
    property BrowseViewModel browse
    property GenreChipsModel chips
    property CategoryRowModel row
    color: Theme.scaffoldBackground

    BrowseView {
        id: view
        objectName: "browseView"
        width: root.width
        height: root.height - categoryRow.height
        model: root.browse
        focus: true
        leading: Component {
            GenreFilterChips {
                objectName: "genreChips"
                width: view.width - 2 * view.sidePadding
                chips: root.chips
                KeyNavigation.down: view.headerItem ? view.headerItem.backItem : null
            }
        }
    }
    CategoryRow {
        id: categoryRow
        objectName: "categoryRow"
        anchors.bottom: parent.bottom
        width: root.width
        model: root.row
    }
}
