import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Catalogue

// The category list of a films tab, with its manage-categories sheet on the
// test's model.
Rectangle {
    id: root
    property CategoryListModel list
    property ManageCategoriesSheetModel sheetModel
    readonly property ManageCategoriesSheet sheet: view.manager
    color: Theme.scaffoldBackground

    DirectionalFocusTraversal {}

    CatalogueCategoryList {
        id: view
        objectName: "catalogueCategoryList"
        anchors.fill: parent
        model: root.list
        focus: true
    }
    Binding {
        target: view.manager
        property: "given"
        value: root.sheetModel
    }
}
