pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Lists

// The reorder page, over the page that opened it: the title with Cancel
// and Save, then the rows with move-up, move-down and a drag grip. Back and
// Escape do nothing while a save runs. The moved row keeps the focus on a
// button that is still enabled.
T.Popup {
    id: screen
    objectName: "listReorderScreen"
    property string listId
    property string title
    readonly property AppContent app: StartupGate.content as AppContent
    property ListReorderModel model: ListReorderModel {
        content: screen.app
        listId: screen.listId
        title: screen.title
    }
    // The row whose button takes the focus once its delegate is there.
    property int pendingRow: -1
    property int pendingButton: ListReorder.Button.none
    parent: T.Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 800
    height: parent ? parent.height : 600
    modal: true
    focus: true
    closePolicy: T.Popup.NoAutoClose
    padding: 0
    background: Rectangle { color: Theme.scaffoldBackground }

    Connections {
        target: screen.model
        function onCloseRequested() { screen.close() }
        function onFocusRequested(row: int, button: int) {
            screen.pendingButton = button
            screen.pendingRow = row
            Qt.callLater(() => list.positionViewAtIndex(row, ListView.Contain))
        }
    }

    FocusScope {
        anchors.fill: parent
        focus: true
        Keys.onEscapePressed: screen.model.leave()
        Keys.onBackPressed: screen.model.leave()

        OmbrixAppBar {
            id: bar
            anchors.left: parent.left
            anchors.right: parent.right
            title: screen.model.title
            canGoBack: true
            onBackRequested: screen.model.leave()
            OmbrixTextButton {
                objectName: "reorderCancel"
                text: AppLocalizations.cancel
                enabled: !screen.model.saving
                onClicked: screen.model.leave()
            }
            OmbrixTextButton {
                objectName: "reorderSave"
                text: AppLocalizations.save
                busy: screen.model.saving
                enabled: screen.model.canSave
                onClicked: screen.model.save()
            }
        }
        Item {
            anchors.top: bar.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom

            OmbrixCircularProgress {
                anchors.centerIn: parent
                width: 32
                height: 32
                visible: screen.model.phase === ListReorder.Phase.loading
            }
            Column {
                anchors.centerIn: parent
                width: Math.min(parent.width - 32, 420)
                spacing: 12
                visible: screen.model.phase === ListReorder.Phase.failed
                Text {
                    objectName: "reorderError"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: screen.model.errorText
                    textFormat: Text.PlainText
                    font: Theme.bodyMedium.font
                    color: Theme.text
                }
                OmbrixTextButton {
                    objectName: "reorderRetry"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: AppLocalizations.retry
                    onClicked: screen.model.load()
                }
            }
            OmbrixReorderableListView {
                id: list
                objectName: "reorderList"
                anchors.fill: parent
                visible: screen.model.phase === ListReorder.Phase.ready
                focus: true
                model: screen.model.rows
                onReordered: (from, to) => screen.model.move(from, to, ListReorder.Button.none)
                delegate: OmbrixReorderableItem {
                    id: row
                    // A row of the model (a map: id, title, imageUrl).
                    required property var modelData
                    readonly property bool last: row.index === list.count - 1
                    objectName: "reorderRow-" + row.modelData.id
                    movable: !screen.model.saving
                    readonly property bool wantsFocus: screen.pendingRow === row.index
                    function takeFocus() {
                        if (!row.wantsFocus) return
                        if (screen.pendingButton === ListReorder.Button.up) up.forceActiveFocus(Qt.TabFocusReason)
                        else down.forceActiveFocus(Qt.TabFocusReason)
                        screen.pendingRow = -1
                    }
                    onWantsFocusChanged: if (row.wantsFocus) Qt.callLater(row.takeFocus)
                    Component.onCompleted: if (row.wantsFocus) Qt.callLater(row.takeFocus)
                    RowLayout {
                        width: parent.width
                        height: 72
                        spacing: 12
                        Rectangle {
                            Layout.leftMargin: 16
                            Layout.preferredWidth: 40
                            Layout.preferredHeight: 56
                            radius: 4
                            clip: true
                            color: Theme.surfaceContainerHighest
                            OmbrixIcon {
                                anchors.centerIn: parent
                                visible: picture.status !== Image.Ready
                                glyph: Glyphs.clapperboard
                                size: 20
                                color: Theme.mutedText
                            }
                            Image {
                                id: picture
                                anchors.fill: parent
                                source: row.modelData.imageUrl.length > 0 ? NetworkImages.source(row.modelData.imageUrl) : ""
                                fillMode: Image.PreserveAspectCrop
                                asynchronous: true
                            }
                        }
                        Text {
                            Layout.fillWidth: true
                            text: row.modelData.title
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            font: Theme.bodyLarge.font
                            color: Theme.text
                        }
                        OmbrixIconButton {
                            id: up
                            objectName: "up-" + row.modelData.id
                            glyph: Glyphs.arrowUp
                            label: AppLocalizations.moveUp
                            enabled: !screen.model.saving && row.index > 0
                            onClicked: screen.model.move(row.index, row.index - 1, up.activeFocus ? ListReorder.Button.up : ListReorder.Button.none)
                            KeyNavigation.right: down
                        }
                        OmbrixIconButton {
                            id: down
                            objectName: "down-" + row.modelData.id
                            glyph: Glyphs.arrowDown
                            label: AppLocalizations.moveDown
                            enabled: !screen.model.saving && !row.last
                            onClicked: screen.model.move(row.index, row.index + 1, down.activeFocus ? ListReorder.Button.down : ListReorder.Button.none)
                            KeyNavigation.left: up
                        }
                    }
                }
            }
        }
    }
}
