pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Details

// The title page's add-to-list sheet: "Add to list", then a checkbox row per
// list (the first takes the focus) or "No lists yet. Create one below.",
// and "Create new list" (focused when there is no list), which opens the
// "New list" dialog. At most 75 % of the window high, scrolling; failures
// show on its toast.
OmbrixBottomSheet {
    id: root
    required property AddToListSheetModel model
    readonly property bool empty: root.model.kind === AddToListView.Kind.lists && root.model.rows.length === 0
    sheetColor: Theme.surface
    topRadius: 24
    scrollControlled: true
    showDragHandle: true

    // The first row (or "Create new list") takes the focus once the lists
    // are shown, then the focus stays where the user moves it.
    property bool focusSettled: false
    onOpened: Qt.callLater(root.settleFocus)
    function settleFocus() {
        if (root.focusSettled || !root.opened || root.model.kind !== AddToListView.Kind.lists)
            return
        root.focusSettled = true
        if (rows.count > 0 && rows.itemAt(0))
            rows.itemAt(0).forceActiveFocus(Qt.TabFocusReason)
        else
            createRow.forceActiveFocus(Qt.TabFocusReason)
    }
    Connections {
        target: root.model
        function onChanged() { Qt.callLater(root.settleFocus) }
    }

    Item {
        objectName: "addToListSheet"
        implicitHeight: Math.min(column.implicitHeight + 32, root.available * 0.75)
        Flickable {
            id: body
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            anchors.bottomMargin: 16
            contentHeight: column.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: ScrollBar {}

            Column {
                id: column
                width: body.width
                spacing: 0

                Text {
                    objectName: "addToListTitle"
                    width: column.width
                    text: AppLocalizations.addToList
                    textFormat: Text.PlainText
                    font.family: Theme.titleMedium.font.family
                    font.pointSize: Theme.titleMedium.font.pointSize
                    font.bold: true
                    color: Theme.onSurface
                }
                Item { width: 1; height: 8 }
                LoadingState {
                    visible: root.model.kind === AddToListView.Kind.loading
                    width: column.width
                    compact: true
                    title: AppLocalizations.loading
                    subtitle: AppLocalizations.addToList
                    glyph: Glyphs.plus
                }
                Text {
                    objectName: "addToListError"
                    visible: root.model.kind === AddToListView.Kind.failed
                    width: column.width
                    text: root.model.errorText
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Theme.bodyMedium.font
                    color: Theme.error
                }
                Text {
                    objectName: "addToListEmpty"
                    visible: root.empty
                    width: column.width
                    topPadding: 8
                    bottomPadding: 8
                    text: AppLocalizations.noListsCreateBelow
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Theme.bodyMedium.font
                    color: Theme.mutedText
                }
                Repeater {
                    id: rows
                    model: root.model.kind === AddToListView.Kind.lists ? root.model.rows : []
                    TvFocusableCheckboxListTile {
                        id: row
                        required property var modelData  // a row map of the sheet model
                        objectName: "addToListRow_" + row.modelData.name
                        width: column.width
                        title: row.modelData.name
                        subtitle: row.modelData.count
                        checked: row.modelData.checked
                        onToggled: checked => root.model.setMember(row.modelData.id, checked)
                    }
                }
                Rectangle {
                    visible: root.model.kind === AddToListView.Kind.lists
                    width: column.width
                    height: 1
                    color: Theme.outlineVariant
                }
                TvFocusableListTile {
                    id: createRow
                    objectName: "addToListCreate"
                    visible: root.model.kind === AddToListView.Kind.lists
                    width: column.width
                    leadingGlyph: Glyphs.plus
                    tint: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.7)
                    title: AppLocalizations.createNewList
                    onTapped: {
                        const dialog = newListDialog.createObject(root.parent, { "model": root.model })
                        dialog.closed.connect(() => dialog.destroy())
                        dialog.open()
                    }
                }
            }
        }
        ContentActionToast {
            feedback: root.model.feedback
            width: parent.width - 32
            x: 16
            y: parent.height - height - 12
        }
    }

    Component {
        id: newListDialog
        NewListDialog {}
    }
}
