import QtQuick
import Ombrix.Runtime
import Ombrix.Lists

// The create-list dialog over a plain page.
Rectangle {
    id: root
    property alias sheet: dialog
    color: Theme.scaffoldBackground
    CreateListDialog { id: dialog }
}
