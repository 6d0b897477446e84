import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Catalogue

// A Movies tab on the test's model.
Rectangle {
    id: root
    property CatalogueTabModel model
    readonly property CatalogueTab tab: tab
    color: Theme.scaffoldBackground

    DirectionalFocusTraversal {}

    CatalogueTab {
        id: tab
        anchors.fill: parent
        model: root.model
        focus: true
    }
}
