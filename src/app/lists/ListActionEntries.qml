import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Lists

// The entries of the list action menu: edit (focused first on TV), then
// delete in the danger colour.
Column {
    id: entries
    property ListActionsModel actions: null
    signal chosen(bool edit)

    TvFocusableListTile {
        objectName: "listActionEdit"
        width: entries.width
        leadingGlyph: entries.actions ? entries.actions.editGlyph : ""
        title: AppLocalizations.editList
        autofocus: true
        onTapped: entries.chosen(true)
    }
    TvFocusableListTile {
        objectName: "listActionDelete"
        width: entries.width
        leadingGlyph: entries.actions ? entries.actions.deleteGlyph : ""
        title: AppLocalizations.deleteList
        tint: Theme.danger
        onTapped: entries.chosen(false)
    }
}
