pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Downloads

// "/downloads": every download of the device, newest last, with its
// progress or state; clear all completed and the storage location in the
// app bar. Tab moves between the actions, the rows and their buttons;
// Delete asks to delete the focused row; Escape and Back leave.
Page {
    id: page
    // The router's entry: a map of the route's fields (RouterModel), so a var.
    property var entry: ({})
    property RouterModel router
    readonly property AppContent app: StartupGate.content as AppContent
    property DownloadsScreenModel model: DownloadsScreenModel {
        content: page.app
    }
    readonly property real sidePadding: Responsive.horizontalPadding(page.width)
    // The row whose deletion waits for the dialog.
    property string pendingDelete
    focus: true
    background: Rectangle { color: Theme.scaffoldBackground }

    Keys.onEscapePressed: page.model.leave()
    Keys.onBackPressed: page.model.leave()
    Component.onCompleted: Qt.callLater(() => (list.count > 0 ? list : locationButton).forceActiveFocus())

    function askDelete(channelId: string) {
        page.pendingDelete = channelId
        deleteDialog.open()
    }

    header: OmbrixAppBar {
        title: AppLocalizations.downloads
        canGoBack: true
        onBackRequested: page.model.leave()
        OmbrixIconButton {
            objectName: "downloadsClearAll"
            visible: page.model.hasCompleted
            activeFocusOnTab: true
            glyph: Glyphs.trash2
            label: AppLocalizations.clearAllDownloads
            onClicked: {
                clearDialog.text = page.model.clearAllConfirmText()
                clearDialog.open()
            }
        }
        OmbrixIconButton {
            id: locationButton
            objectName: "downloadsLocation"
            activeFocusOnTab: true
            glyph: Glyphs.folderOpen
            label: AppLocalizations.downloadLocation
            onClicked: {
                page.model.loadStorageOptions()
                locationSheet.open()
            }
        }
    }

    Column {
        objectName: "downloadsEmpty"
        anchors.centerIn: parent
        visible: page.model.empty
        spacing: 12
        OmbrixIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            glyph: Glyphs.download
            size: 48
            color: Theme.mutedText
        }
        Text {
            text: AppLocalizations.noDownloads
            textFormat: Text.PlainText
            font: Theme.titleMedium.font
            color: Theme.mutedText
        }
    }

    Text {
        id: storageLine
        objectName: "downloadsStorageUsed"
        visible: page.model.storageUsed.length > 0
        x: list.x + page.sidePadding
        y: 8
        width: list.width - 2 * page.sidePadding
        text: page.model.storageUsed
        textFormat: Text.PlainText
        font: Theme.bodySmall.font
        color: Theme.mutedText
    }

    ListView {
        id: list
        objectName: "downloadsList"
        visible: !page.model.empty
        width: Math.min(840, page.width)
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: storageLine.visible ? storageLine.bottom : parent.top
        anchors.bottom: parent.bottom
        leftMargin: page.sidePadding
        rightMargin: page.sidePadding
        topMargin: 8
        bottomMargin: 16
        spacing: 8
        clip: true
        activeFocusOnTab: false
        keyNavigationEnabled: true
        model: page.model.rows
        delegate: DownloadTile {
            width: list.width - 2 * page.sidePadding
            // The current row holds the list's focus: Enter plays it.
            focus: true
            activeFocusOnTab: true
            onDeleteRequested: id => page.askDelete(id)
            onCancelRequested: id => page.model.cancel(id)
            onRetryRequested: id => page.model.retry(id)
            onPlayRequested: id => page.model.activate(id)
        }
    }

    OmbrixAlertDialog {
        id: deleteDialog
        objectName: "deleteDownloadDialog"
        title: AppLocalizations.deleteDownload
        text: AppLocalizations.deleteDownloadConfirm
        closePolicy: T.Popup.CloseOnEscape
        onAccepted: page.model.remove(page.pendingDelete)
        actions: [
            OmbrixTextButton {
                objectName: "deleteDownloadCancel"
                text: AppLocalizations.cancel
                onClicked: deleteDialog.reject()
            },
            OmbrixFilledButton {
                objectName: "deleteDownloadConfirm"
                destructive: true
                text: AppLocalizations.delete_
                onClicked: deleteDialog.accept()
            }
        ]
    }

    OmbrixAlertDialog {
        id: clearDialog
        objectName: "clearDownloadsDialog"
        title: AppLocalizations.clearAllDownloads
        closePolicy: T.Popup.CloseOnEscape
        onAccepted: page.model.clearAll()
        actions: [
            OmbrixTextButton {
                text: AppLocalizations.cancel
                onClicked: clearDialog.reject()
            },
            OmbrixFilledButton {
                text: AppLocalizations.delete_
                destructive: true
                styled: true
                look: KitStyle.dangerButton
                onClicked: clearDialog.accept()
            }
        ]
    }

    OmbrixBottomSheet {
        id: locationSheet
        objectName: "downloadLocationSheet"
        maxWidth: 560
        Column {
            width: parent ? parent.width : 320
            spacing: 4
            padding: 16
            Text {
                text: AppLocalizations.downloadLocation
                textFormat: Text.PlainText
                font: Theme.titleMedium.font
                color: Theme.text
            }
            Text {
                text: AppLocalizations.downloadLocationSubtitle
                textFormat: Text.PlainText
                font: Theme.bodySmall.font
                color: Theme.mutedText
            }
            Repeater {
                model: page.model.storageOptions
                delegate: TvFocusableListTile {
                    id: option
                    // One option map {path, label, current} of the model.
                    required property var modelData
                    width: locationSheet.width - 32
                    title: option.modelData.label
                    leadingGlyph: option.modelData.current ? Glyphs.check : Glyphs.folderOpen
                    onTapped: {
                        page.model.chooseStorage(option.modelData.path)
                        locationSheet.close()
                    }
                }
            }
        }
    }
}
