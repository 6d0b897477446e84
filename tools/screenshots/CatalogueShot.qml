import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Catalogue

// One catalogue view for a screenshot: the browse view under its genre
// chips (one of them focused when asked), the live list of a category or a
// category row over a backdrop.
Rectangle {
    id: root
    property string view: "browse"
    property BrowseViewModel browse: null
    property GenreChipsModel chips: null
    property LiveCategoryListModel live: null
    property CategoryRowModel row: null
    // The genre chip that holds the focus (-1: none).
    property int focusedChip: -1
    color: Theme.scaffoldBackground

    Loader {
        anchors.fill: parent
        sourceComponent: root.view === "browse" ? browseView : root.view === "live" ? liveList : rowView
    }
    Component {
        id: browseView
        BrowseView {
            id: grid
            model: root.browse
            leading: Component {
                GenreFilterChips {
                    id: genres
                    width: grid.width - 2 * grid.sidePadding
                    chips: root.chips
                    // Until the chip is laid out in the window and takes the focus.
                    Timer {
                        interval: 20
                        repeat: true
                        running: root.focusedChip >= 0
                        onTriggered: {
                            const chip = genres.itemAtIndex(root.focusedChip)
                            if (chip) chip.forceActiveFocus(Qt.TabFocusReason)
                            if (chip && chip.activeFocus) stop()
                        }
                    }
                }
            }
        }
    }
    Component {
        id: liveList
        LiveCategoryList { model: root.live }
    }
    Component {
        id: rowView
        Item {
            CategoryRow {
                y: 24
                width: parent.width
                model: root.row
            }
        }
    }
}
