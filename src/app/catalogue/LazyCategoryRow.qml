import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Catalogue

// One category of the category list, read only while it exists: a
// placeholder row while its preview loads, nothing (no height) when the
// preview failed or is empty, else the category row. The views cross-fade
// (180 ms in, 120 ms out; none under reduced motion), the incoming one
// growing from 99 % at its top.
Item {
    id: root
    property alias list: preview.list
    property alias categoryId: preview.categoryId
    property alias categoryType: preview.categoryType
    readonly property CategoryPreviewRow preview: preview
    readonly property bool loading: preview.status === CategoryPreviewRow.Status.loading
    readonly property bool shown: preview.status === CategoryPreviewRow.Status.shown

    height: root.shown ? rowLoader.height : root.loading ? placeholder.height : 0
    clip: !root.shown && !root.loading

    CategoryPreviewRow {
        id: preview
    }
    SkeletonContentRow {
        id: placeholder
        objectName: "categoryRowLoading"
        width: root.width
        height: Responsive.contentRowHeight(root.width) + 72
        visible: opacity > 0
        opacity: root.loading ? 1 : 0
        Behavior on opacity {
            NumberAnimation { duration: KitStyle.reducedMotion ? 0 : root.loading ? 180 : 120 }
        }
    }
    Loader {
        id: rowLoader
        width: root.width
        active: root.shown
        opacity: root.shown ? 1 : 0
        scale: root.shown ? 1 : 0.99
        transformOrigin: Item.Top
        Behavior on opacity {
            NumberAnimation { duration: KitStyle.reducedMotion ? 0 : 180; easing.type: Easing.InOutQuad }
        }
        Behavior on scale {
            NumberAnimation { duration: KitStyle.reducedMotion ? 0 : 180; easing.type: Easing.InOutQuad }
        }
        sourceComponent: CategoryRow {
            width: rowLoader.width
            model: preview.row
        }
    }
}
