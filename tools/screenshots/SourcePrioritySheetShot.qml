import QtQuick
import Ombrix.Runtime
import Ombrix.Sources
import Ombrix.Sources

// The source-priority sheet over a plain page, with a given model.
Rectangle {
    id: root
    property SourcePrioritySheetModel given
    property alias sheet: prioritySheet
    color: Theme.scaffoldBackground
    ManageSourcePrioritySheet {
        id: prioritySheet
        model: root.given
    }
}
