pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Lists

// The share dialog of a list: the link's QR code on a white box, the
// explanation, the link with a copy button, then Close and Revoke link.
OmbrixAlertDialog {
    id: dialog
    objectName: "shareListDialog"
    required property CustomListDetailModel model
    readonly property bool tv: FocusToolkit.tv
    title: AppLocalizations.shareList
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    onClosed: dialog.model.shareClosed()

    Connections {
        target: dialog.model
        function onShareDialogCloseRequested() { dialog.close() }
    }
    ListDialogKeyGuard {
        window: dialog.parent ? dialog.parent.Window.window : null
        active: dialog.tv && dialog.opened
    }

    Column {
        width: parent ? parent.width : 320
        spacing: 0
        Rectangle {
            objectName: "shareQrBox"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 200
            height: 200
            radius: 12
            color: "white"
            QrCodeItem {
                objectName: "shareQrCode"
                anchors.fill: parent
                anchors.margins: 12
                text: dialog.model.shareLink
            }
        }
        Item { width: 1; height: 16 }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: AppLocalizations.shareListExplain
            textFormat: Text.PlainText
            font: Theme.bodySmall.font
            color: Theme.text
        }
        Item { width: 1; height: 12 }
        Rectangle {
            width: parent.width
            height: Math.max(linkText.implicitHeight, copy.implicitHeight) + 16
            radius: 8
            color: Theme.surfaceContainerHighest
            Text {
                id: linkText
                objectName: "shareLinkText"
                anchors.left: parent.left
                anchors.leftMargin: 12
                anchors.right: copy.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: dialog.model.shareLink
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: "monospace"
                font.pixelSize: Theme.bodySmall.font.pixelSize
                color: Theme.text
            }
            OmbrixIconButton {
                id: copy
                objectName: "shareCopy"
                anchors.right: parent.right
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                glyph: dialog.model.copyGlyph
                glyphSize: 20
                label: AppLocalizations.copy
                focus: true
                onClicked: dialog.model.copyLink()
            }
        }
    }

    actions: [
        OmbrixTextButton {
            objectName: "shareClose"
            text: AppLocalizations.close
            tvDialogStyle: true
            onClicked: dialog.close()
        },
        OmbrixTextButton {
            objectName: "shareRevoke"
            text: AppLocalizations.revokeShare
            tvDialogStyle: true
            accent: false
            destructive: true
            foreground: Theme.danger
            busy: dialog.model.revoking
            enabled: !dialog.model.revoking
            onClicked: dialog.model.revokeShare()
        }
    ]
}
