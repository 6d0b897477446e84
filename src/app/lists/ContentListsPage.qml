pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Lists

// The lists page of an item menu: back, the "My Lists" heading and close on
// top; the profile's lists with a check on those holding the item; "Create
// new list" last. Failures show the page's own toast.
FocusScope {
    id: root
    property ContentListsPageModel model: null
    Component.onCompleted: Qt.callLater(() => back.forceActiveFocus(Qt.TabFocusReason))

    width: parent ? parent.width : 360
    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: root.width
        spacing: 12

        Item {
            width: column.width
            height: Math.max(back.implicitHeight, heading.implicitHeight)
            OmbrixIconButton {
                id: back
                objectName: "listsPageBack"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                glyph: Glyphs.arrowLeft
                glyphMirrored: root.LayoutMirroring.enabled
                label: AppLocalizations.goBack
                tvDialogStyle: true
                onClicked: root.model.back()
                KeyNavigation.down: rows.count > 0 ? rows.itemAt(0) : createRow
            }
            Text {
                id: heading
                anchors.left: back.right
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: AppLocalizations.customLists
                textFormat: Text.PlainText
                font: Theme.titleMedium.font
                color: Theme.text
                Accessible.role: Accessible.Heading
                Accessible.name: heading.text
            }
            OmbrixIconButton {
                objectName: "listsPageClose"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                glyph: Glyphs.x
                label: AppLocalizations.close
                tvDialogStyle: true
                onClicked: root.model.close()
            }
        }

        OmbrixCircularProgress {
            visible: root.model !== null && root.model.kind === ContentListsView.Kind.loading
            anchors.horizontalCenter: parent.horizontalCenter
            width: 24
            height: 24
        }
        Text {
            visible: root.model !== null && root.model.kind === ContentListsView.Kind.failed
            width: column.width
            text: AppLocalizations.failedToLoadLists
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.error
            font: Theme.bodyMedium.font
        }
        Text {
            visible: root.model !== null && root.model.kind === ContentListsView.Kind.empty
            width: column.width
            text: AppLocalizations.noLists
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.onSurfaceVariant
            font: Theme.bodyMedium.font
        }
        OmbrixActionGroup {
            visible: root.model !== null && root.model.kind === ContentListsView.Kind.lists
            Repeater {
                id: rows
                model: root.model ? root.model.rows : []
                OmbrixActionRow {
                    id: listRow
                    required property var modelData  // a row map of the page model
                    objectName: "listRow_" + listRow.modelData.title
                    glyph: Glyphs.list
                    title: listRow.modelData.title
                    subtitle: listRow.modelData.subtitle
                    selected: listRow.modelData.selected
                    showCheckWhenSelected: true
                    loading: listRow.modelData.busy
                    interactive: !listRow.modelData.busy
                    onActivated: root.model.toggleList(listRow.modelData.id)
                }
            }
        }
        OmbrixActionGroup {
            OmbrixActionRow {
                id: createRow
                objectName: "listsPageCreate"
                glyph: Glyphs.plus
                title: AppLocalizations.createNewList
                onActivated: {
                    const dialog = createDialog.createObject(root, { "model": root.model })
                    dialog.accepted.connect(() => root.model.createList(dialog.name))
                    dialog.closed.connect(() => dialog.destroy())
                    dialog.open()
                }
            }
        }
    }

    ContentActionToast {
        feedback: root.model ? root.model.feedback : null
        width: root.width - 32
        x: 16
        y: root.height - height - 12
    }

    Component {
        id: createDialog
        CreateListDialog {}
    }
}
