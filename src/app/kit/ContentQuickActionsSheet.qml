pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// The quick-actions menu of one catalogue item, on its model: the header,
// the action rows and, after "My Lists", the lists page (`listsPage`, a
// component given by the view that opens the menu, whose `model` property
// gets the model's lists page; it focuses its back control when shown). Back or Escape on the lists page returns to the actions and
// puts the focus back on "My Lists"; on the actions it closes the menu. The
// model's answer is settled before the menu closes.
OmbrixActionMenu {
    id: root
    required property ContentQuickActionsModel model
    property Component listsPage: null

    onClosed: root.model.dismiss()
    // A programme's view without an acting row keeps the focus on its page,
    // so the keys that scroll its text reach it.
    onOpened: Qt.callLater(root.focusProgramme)
    function focusProgramme() {
        if (root.opened && root.model.hasProgramme && !page.activeFocus) page.forceActiveFocus(Qt.OtherFocusReason)
    }
    Connections {
        target: root.model
        function onCloseRequested() { root.close() }
        function onListsOpenChanged() {
            if (!root.model.listsOpen) Qt.callLater(root.focusListsRow)
        }
    }
    // The lists page takes Escape and the remote's back key first.
    BackStep {
        active: root.opened && root.model.listsOpen
        onTriggered: root.model.setListsOpen(false)
    }

    Item {
        id: page
        objectName: "quickActionsPage"
        width: parent ? parent.width : 0
        implicitHeight: root.model.listsOpen ? lists.implicitHeight : main.implicitHeight
        // A programme's view scrolls by Page Up and Down (on TV also by the
        // arrows no row takes); at its ends the key goes on.
        Keys.onPressed: (event) => {
            if (!root.model.hasProgramme || root.model.listsOpen) return
            const view = root.menuScroll
            const next = root.model.programmeScrollStep(event.key, FocusToolkit.tv, view.contentY,
                                                        view.height, view.contentHeight)
            if (next === undefined) return
            view.contentY = next
            event.accepted = true
        }

        Column {
            id: main
            objectName: "quickActionsMainPage"
            visible: !root.model.listsOpen
            width: page.width
            spacing: 12

            OmbrixActionHeader {
                width: main.width
                title: root.model.title
                titleLines: root.model.hasProgramme ? 0 : 3
                imageSource: root.model.imageSource
                wideImage: root.model.wideImage
                metaLine: root.model.metaLine
                extraLines: root.model.extraLines
                rating: root.model.rating
                trailing: OmbrixIconButton {
                    objectName: "quickActionsClose"
                    glyph: Glyphs.x
                    label: AppLocalizations.close
                    tvDialogStyle: true
                    onClicked: root.model.dismiss()
                }
            }
            Text {
                objectName: "programmeDescription"
                visible: root.model.programmeDescription.length > 0
                width: main.width
                text: root.model.programmeDescription
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.bodyMedium.font
                color: Theme.onSurfaceVariant
            }
            OmbrixActionGroup {
                visible: root.model.mainKeys.length > 0
                Repeater {
                    id: mainRepeater
                    model: root.model.mainKeys
                    OmbrixActionRow {
                        id: row
                        required property string modelData
                        // The row's map; read again whenever the rows change.
                        readonly property var entry: root.model.mainRows.length >= 0 ? root.model.rowData(row.modelData) : ({})  // a row map of the model
                        objectName: "quickAction_" + row.modelData
                        title: row.entry.title
                        subtitle: row.entry.subtitle
                        glyph: row.entry.glyph
                        interactive: row.entry.enabled
                        loading: row.entry.busy
                        selected: row.entry.selected
                        showChevron: row.entry.chevron
                        onActivated: root.model.activate(row.modelData)
                    }
                }
            }
            OmbrixActionGroup {
                visible: root.model.secondKeys.length > 0
                Repeater {
                    model: root.model.secondKeys
                    OmbrixActionRow {
                        id: second
                        required property string modelData
                        readonly property var entry: root.model.secondRows.length >= 0 ? root.model.rowData(second.modelData) : ({})  // a row map of the model
                        objectName: "quickAction_" + second.modelData
                        title: second.entry.title
                        glyph: second.entry.glyph
                        loading: second.entry.busy
                        selected: second.entry.selected
                        onActivated: root.model.activate(second.modelData)
                    }
                }
            }
        }

        Loader {
            id: lists
            objectName: "quickActionsListsPage"
            width: page.width
            active: root.model.listsOpen && root.listsPage !== null
            sourceComponent: root.listsPage
        }
        Binding {
            target: lists.item
            when: lists.item !== null
            property: "model"
            value: root.model.listsPage
        }

        ContentActionToast {
            feedback: root.model.listsOpen ? null : root.model.feedback
            width: page.width - 32
            x: 16
            y: page.height - height - 12
        }
    }

    function focusListsRow() {
        for (let i = 0; i < mainRepeater.count; ++i) {
            const row = mainRepeater.itemAt(i)
            if (row && row.objectName === "quickAction_lists") row.forceActiveFocus(Qt.TabFocusReason)
        }
    }
}
