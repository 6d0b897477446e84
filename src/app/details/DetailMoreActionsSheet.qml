import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Lists
import Ombrix.Details

// The title page's more-actions sheet on its model: the header with the
// close button, the first group (mark watched, random episode, add to
// list), the second (download, share, not interested). "Add to list" opens
// the lists page in the same sheet; back or Escape there returns to the
// actions with the focus on "Add to list". A bottom sheet at most 520 wide,
// a dialog under the TV flag.
//
// Not a bound-components file: the sheet is made with createObject, and
// under bound components its Loader refused to make the lists page ("Cannot
// instantiate bound component outside its creation context"), so "Add to
// list" opened nothing.
OmbrixActionMenu {
    id: root
    required property DetailMoreActionsModel model

    onClosed: root.model.dismiss()
    Connections {
        target: root.model
        function onCloseRequested() { root.close() }
        function onListsOpenChanged() {
            if (!root.model.listsOpen) Qt.callLater(root.focusListsRow)
        }
    }
    BackStep {
        active: root.opened && root.model.listsOpen
        onTriggered: root.model.setListsOpen(false)
    }

    Item {
        id: page
        objectName: "detailMoreActions"
        width: parent ? parent.width : 0
        implicitHeight: (root.model.listsOpen ? lists.implicitHeight : main.implicitHeight)
                        + (root.model.tv ? 20 : 0) + 20

        Column {
            id: main
            objectName: "detailMoreActionsMain"
            visible: !root.model.listsOpen
            y: root.model.tv ? 20 : 0
            width: page.width
            spacing: 0

            OmbrixActionHeader {
                width: main.width
                title: root.model.title
                titleLines: 3
                imageSource: root.model.imageSource
                wideImage: root.model.live
                metaLine: root.model.subtitle
                rating: root.model.rating
                trailing: OmbrixIconButton {
                    objectName: "detailMoreActionsClose"
                    glyph: Glyphs.x
                    label: AppLocalizations.close
                    tvDialogStyle: true
                    onClicked: root.model.dismiss()
                }
            }
            Item { width: 1; height: 16 }
            OmbrixActionGroup {
                Repeater {
                    id: mainRepeater
                    model: root.model.mainKeys
                    MoreActionTile {
                        id: row
                        required property string modelData
                        // The row's map; read again whenever the rows change.
                        readonly property var entry: root.model.mainRows.length >= 0 ? root.model.rowData(row.modelData) : ({})  // a row map of the model
                        objectName: "detailAction_" + row.modelData
                        label: row.entry.title
                        glyph: row.entry.glyph
                        glyphColor: row.entry.success ? Theme.success : "transparent"
                        interactive: row.entry.enabled
                        loading: row.entry.busy
                        showChevron: row.entry.chevron
                        onActivated: root.model.activate(row.modelData)
                    }
                }
            }
            Item { width: 1; height: root.model.secondKeys.length > 0 ? 8 : 0 }
            OmbrixActionGroup {
                visible: root.model.secondKeys.length > 0
                Repeater {
                    model: root.model.secondKeys
                    MoreActionTile {
                        id: second
                        required property string modelData
                        readonly property var entry: root.model.secondRows.length >= 0 ? root.model.rowData(second.modelData) : ({})  // a row map of the model
                        objectName: "detailAction_" + second.modelData
                        label: second.entry.title
                        glyph: second.entry.glyph
                        glyphColor: second.entry.success ? Theme.success
                                                         : second.entry.accent ? Theme.primary : "transparent"
                        interactive: second.entry.enabled
                        loading: second.entry.busy
                        // The download's progress while it runs.
                        readonly property Item ring: OmbrixCircularProgress {
                            objectName: "detailDownloadProgress"
                            width: 20
                            height: 20
                            strokeWidth: 2
                            determinate: true
                            value: Math.max(0, second.entry.progress)
                        }
                        trailing: second.entry.progress >= 0 ? second.ring : null
                        onActivated: root.model.activate(second.modelData)
                    }
                }
            }
        }

        Loader {
            id: lists
            objectName: "detailMoreActionsLists"
            width: page.width
            y: root.model.tv ? 20 : 0
            active: root.model.listsOpen
            sourceComponent: ContentListsPage { model: root.model.listsPage }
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
            if (row && row.objectName === "detailAction_lists") row.forceActiveFocus(Qt.TabFocusReason)
        }
    }
}
