import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Kit

// The menu reorder sheet over a plain page, with a given model.
Rectangle {
    id: root
    property MenuReorderSheetModel given
    property alias sheet: menuSheet
    color: Theme.scaffoldBackground
    MenuReorderSheet {
        id: menuSheet
        model: root.given
    }
}
