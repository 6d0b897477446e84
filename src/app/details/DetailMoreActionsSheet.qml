import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Lists
import Ombrix.Tracking
import Ombrix.Details

// The title page's more-actions sheet on its model: the header with the
// close button, the first group (mark watched, random episode, add to
// list), the second (download, share, follow, not interested). "Add to list" opens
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
            Item { width: 1; height: second.visible ? 8 : 0 }
            OmbrixActionGroup {
                id: second
                visible: root.model.secondKeys.length > 0 || root.model.closingKeys.length > 0
                         || root.model.tracking.shown
                Repeater {
                    model: root.model.secondKeys
                    delegate: secondTile
                }
                SeriesTrackingAction {
                    objectName: "detailAction_follow"
                    model: root.model.tracking
                }
                Repeater {
                    model: root.model.closingKeys
                    delegate: secondTile
                }
            }
        }

        // An entry of the second group, by its key.
        Component {
            id: secondTile
            MoreActionTile {
                id: tile
                required property string modelData
                readonly property var entry: root.model.secondRows.length >= 0 ? root.model.rowData(tile.modelData) : ({})  // a row map of the model
                objectName: "detailAction_" + tile.modelData
                label: tile.entry.title
                glyph: tile.entry.glyph
                glyphColor: tile.entry.success ? Theme.success
                                               : tile.entry.accent ? Theme.primary : "transparent"
                interactive: tile.entry.enabled
                loading: tile.entry.busy
                // The download's progress while it runs.
                readonly property Item ring: OmbrixCircularProgress {
                    objectName: "detailDownloadProgress"
                    width: 20
                    height: 20
                    strokeWidth: 2
                    determinate: true
                    value: Math.max(0, tile.entry.progress)
                }
                trailing: tile.entry.progress >= 0 ? tile.ring : null
                onActivated: root.model.activate(tile.modelData)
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
