import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Sources

// The source-priority row of the sources page: with two sources or more a
// row with a chevron that opens the priority sheet
// (`showSourcePriorityReorder`); when the page was opened for this setting
// (`shownAsTarget`) and there is nothing to order, an inert row saying why;
// else nothing (no height).
//
//   SourcePriorityNavRow { width: parent.width; shownAsTarget: page.setting === "source-priority" }
Item {
    id: root
    property AppContent content: (StartupGate?.content ?? null) as AppContent
    property bool shownAsTarget: false
    // Replaces the application's model (tests, screenshots).
    property SourcePriorityNavRowModel model: ownModel
    readonly property int mode: root.model.mode

    implicitWidth: row.implicitWidth
    implicitHeight: root.mode === SourcePriorityNavRowModel.Hidden ? 0 : row.implicitHeight
    visible: root.mode !== SourcePriorityNavRowModel.Hidden

    SourcePriorityNavRowModel {
        id: ownModel
        content: root.content
        shownAsTarget: root.shownAsTarget
    }

    function showSourcePriorityReorder() {
        sheet.open()
    }

    OmbrixActionRow {
        id: row
        objectName: "sourcePriorityNavRow"
        width: root.width
        title: AppLocalizations.sourcePriority
        subtitle: root.model.subtitle
        showChevron: root.mode === SourcePriorityNavRowModel.Row
        interactive: root.mode === SourcePriorityNavRowModel.Row
        onActivated: root.showSourcePriorityReorder()
    }

    ManageSourcePrioritySheet {
        id: sheet
        appContent: root.content
    }
}
