import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Catalogue

// A films tab's category list, or its manage-categories sheet over it, with
// given models.
Rectangle {
    id: root
    property CategoryListModel list
    property ManageCategoriesSheetModel sheetModel
    readonly property ManageCategoriesSheet sheet: view.manager
    color: Theme.scaffoldBackground

    CatalogueCategoryList {
        id: view
        anchors.fill: parent
        model: root.list
    }
    Binding {
        target: view.manager
        property: "given"
        value: root.sheetModel
    }
}
