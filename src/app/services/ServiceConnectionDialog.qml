pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Services

// The device-code dialog of an outside service, at most 420 wide: the title
// with a close button, then a spinner, the failure (with Retry) or the code
// with its copy button, "Continue to", the browser failure and the waiting
// line. Escape or the close button closes it; a click outside does not.
OmbrixAlertDialog {
    id: dialog
    objectName: "serviceConnectionDialog"
    required property ServiceConnectionDialogModel model

    maxWidth: 420
    closePolicy: T.Popup.CloseOnEscape
    Component.onCompleted: Qt.callLater(dialog.open)
    onOpened: {
        if (continueButton.visible) continueButton.forceActiveFocus(Qt.TabFocusReason)
        else if (retryButton.visible) retryButton.forceActiveFocus(Qt.TabFocusReason)
        else closeButton.forceActiveFocus(Qt.TabFocusReason)
    }
    onRejected: dialog.model.close()

    ColumnLayout {
        width: parent ? parent.width : 0
        spacing: 16

        // The title, and the close button at its end.
        Item {
            Layout.fillWidth: true
            implicitHeight: Math.max(titleText.implicitHeight, closeButton.implicitHeight)
            Text {
                id: titleText
                objectName: "serviceDialogTitle"
                anchors.left: parent.left
                anchors.right: closeButton.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: dialog.model.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.headlineMedium.font
                color: Theme.text
                Accessible.role: Accessible.Heading
                Accessible.name: dialog.model.title
            }
            OmbrixIconButton {
                id: closeButton
                objectName: "serviceDialogClose"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                glyph: Glyphs.x
                label: AppLocalizations.close
                onClicked: dialog.reject()
            }
        }

        // Loading: a spinner and its line.
        RowLayout {
            objectName: "serviceDialogLoading"
            visible: dialog.model.body === ServiceConnectionDialogModel.Body.loading
            Layout.fillWidth: true
            spacing: 12
            OmbrixCircularProgress {
                implicitWidth: 24
                implicitHeight: 24
                strokeWidth: 3
            }
            Text {
                Layout.fillWidth: true
                text: AppLocalizations.loading
                textFormat: Text.PlainText
                font: Theme.bodyMedium.font
                color: Theme.onSurface
            }
        }

        // The failure instead of the code.
        RowLayout {
            visible: dialog.model.body === ServiceConnectionDialogModel.Body.error
            Layout.fillWidth: true
            spacing: 12
            OmbrixIcon {
                glyph: Glyphs.circleAlert
                size: 22
                color: Theme.error
                Layout.alignment: Qt.AlignTop
            }
            Text {
                objectName: "serviceDialogError"
                Layout.fillWidth: true
                text: dialog.model.errorText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.bodyMedium.font
                color: Theme.onSurface
                Accessible.role: Accessible.AlertMessage
                Accessible.name: dialog.model.errorText
            }
        }

        // The code view.
        ColumnLayout {
            objectName: "serviceDialogCodeView"
            visible: dialog.model.body === ServiceConnectionDialogModel.Body.code
            Layout.fillWidth: true
            spacing: 16

            Text {
                objectName: "serviceDialogInstruction"
                Layout.fillWidth: true
                text: dialog.model.instructionText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.bodyMedium.font
                color: Theme.onSurface
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: codeRow.implicitHeight + 24
                radius: Theme.radiusMedium
                color: Theme.surfaceContainerHigh
                border.width: 1
                border.color: KitStyle.divider
                RowLayout {
                    id: codeRow
                    x: 16
                    y: 12
                    width: parent.width - 24
                    spacing: 8
                    Text {
                        objectName: "serviceDialogCode"
                        Layout.fillWidth: true
                        Layout.preferredHeight: 44
                        text: dialog.model.userCode
                        textFormat: Text.PlainText
                        LayoutMirroring.enabled: false
                        horizontalAlignment: Text.AlignLeft
                        verticalAlignment: Text.AlignVCenter
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 14
                        font.family: TabularFont.family
                        font.pixelSize: 32 * Theme.textScale
                        font.weight: Font.Bold
                        font.letterSpacing: 6
                        color: Theme.text
                        Accessible.name: dialog.model.userCode
                    }
                    OmbrixIconButton {
                        objectName: "serviceDialogCopy"
                        glyph: dialog.model.copied ? Glyphs.check : Glyphs.copy
                        label: dialog.model.copyLabel
                        Accessible.description: dialog.model.copyLabel
                        onClicked: dialog.model.copyCode()
                    }
                }
            }
            OmbrixFilledButton {
                id: continueButton
                objectName: "serviceDialogContinue"
                visible: dialog.model.showsContinue
                Layout.fillWidth: true
                text: dialog.model.continueText
                glyph: Glyphs.chevronRight
                glyphMirrored: true
                enabled: !dialog.model.opening
                onClicked: dialog.model.openBrowser()
            }
            Text {
                objectName: "serviceDialogBrowserFailed"
                visible: dialog.model.browserFailed
                Layout.fillWidth: true
                text: dialog.model.browserFailedText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.bodySmall.font
                color: Theme.error
                Accessible.role: Accessible.AlertMessage
                Accessible.name: dialog.model.browserFailedText
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                OmbrixCircularProgress {
                    implicitWidth: 16
                    implicitHeight: 16
                    strokeWidth: 2
                }
                Text {
                    objectName: "serviceDialogWaiting"
                    Layout.fillWidth: true
                    text: AppLocalizations.serviceDeviceWaiting
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Theme.bodySmall.font
                    color: Theme.mutedText
                }
            }
        }

        OmbrixTextButton {
            id: retryButton
            objectName: "serviceDialogRetry"
            visible: dialog.model.showsRetry
            Layout.alignment: Qt.AlignRight
            text: AppLocalizations.retry
            tvDialogStyle: true
            foreground: FocusToolkit.tv && retryButton.activeFocus ? Theme.primary : retryButton.look.foreground
            onClicked: dialog.model.retry()
        }
    }
}
