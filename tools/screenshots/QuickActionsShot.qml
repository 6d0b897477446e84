import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Lists

// An item menu over a plain page, on a given model.
Rectangle {
    id: root
    property ContentQuickActionsModel given
    property alias sheet: menu
    color: Theme.scaffoldBackground
    ContentQuickActionsSheet {
        id: menu
        model: root.given
        listsPage: Component { ContentListsPage {} }
    }
}
