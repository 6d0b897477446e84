pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Devices

// "/pairing": shows a code that lets someone link a source to this account.
Page {
    id: page
    // The router's entry (a map whose keys differ by route), read as it comes.
    property var entry: ({})
    property RouterModel router
    readonly property AppContent app: StartupGate.content as AppContent
    background: Rectangle { color: Theme.scaffoldBackground }

    PairingScreenModel {
        id: model
        content: page.app
    }

    header: OmbrixAppBar {
        title: AppLocalizations.remoteConfiguration
        canGoBack: page.router !== null && page.router.canPop
        onBackRequested: page.router.pop()
    }

    Flickable {
        anchors.fill: parent
        contentHeight: Math.max(height, column.height + 96)
        clip: true

        ColumnLayout {
            id: column
            width: Math.min(page.width - 96, 480)
            x: (page.width - width) / 2
            y: Math.max(48, (parent.height - height) / 2)
            spacing: 16

            Label {
                Layout.alignment: Qt.AlignHCenter
                text: "\u21C4"
                font.pixelSize: 64
                color: Theme.primary
                textFormat: Text.PlainText
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: AppLocalizations.pairingTitle
                textFormat: Text.PlainText
                font.family: Theme.headlineSmall.font.family
                font.pointSize: Theme.headlineSmall.font.pointSize
                font.bold: true
                color: Theme.text
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: AppLocalizations.pairingInstructions
                textFormat: Text.PlainText
                font: Theme.bodyLarge.font
                color: Theme.mutedText
            }

            // Loading.
            LoadingState {
                objectName: "pairingLoading"
                visible: model.view === PairingScreenModel.View.loading
                Layout.fillWidth: true
                compact: true
                title: AppLocalizations.loading
                subtitle: AppLocalizations.pairingGenerating
            }

            // A failed request, or an expired code: a new code.
            ColumnLayout {
                objectName: "pairingRenew"
                visible: model.view === PairingScreenModel.View.error || model.view === PairingScreenModel.View.expired
                readonly property bool failed: model.view === PairingScreenModel.View.error
                Layout.fillWidth: true
                spacing: 12
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    text: parent.failed ? "\u26A0" : "\u23F1"
                    font.pixelSize: 64
                    color: parent.failed ? Theme.error : Theme.tertiary
                    textFormat: Text.PlainText
                }
                Label {
                    objectName: "pairingRenewText"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: parent.failed ? model.errorText : AppLocalizations.pairingCodeExpired
                    textFormat: Text.PlainText
                    font: parent.failed ? Theme.titleMedium.font : Theme.titleLarge.font
                    color: Theme.text
                }
                OmbrixFilledButton {
                    Layout.alignment: Qt.AlignHCenter
                    glyph: Glyphs.refreshCw
                    text: parent.failed ? AppLocalizations.retry : AppLocalizations.pairingGetNewCode
                    onClicked: model.generateCode()
                }
            }

            // The code.
            ColumnLayout {
                objectName: "pairingCode"
                visible: model.view === PairingScreenModel.View.code
                Layout.alignment: Qt.AlignHCenter
                spacing: 20
                Rectangle {
                    Layout.alignment: Qt.AlignHCenter
                    implicitWidth: codeText.implicitWidth + 96
                    implicitHeight: codeText.implicitHeight + 48
                    radius: 16
                    color: Theme.surface
                    border.color: Theme.outline
                    border.width: 1
                    Label {
                        id: codeText
                        objectName: "pairingCodeText"
                        anchors.centerIn: parent
                        text: model.code
                        textFormat: Text.PlainText
                        font.family: Theme.displaySmall.font.family
                        font.pointSize: Theme.displaySmall.font.pointSize
                        font.bold: true
                        font.letterSpacing: 6
                        color: Theme.text
                    }
                }
                RowLayout {
                    Layout.maximumWidth: column.width
                    Layout.alignment: Qt.AlignHCenter
                    spacing: 8
                    OmbrixCircularProgress { implicitWidth: 16; implicitHeight: 16; strokeWidth: 2 }
                    Label {
                        Layout.fillWidth: true
                        text: AppLocalizations.pairingWaiting
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: Theme.mutedText
                    }
                }
                OmbrixTextButton {
                    objectName: "pairingCopyButton"
                    Layout.alignment: Qt.AlignHCenter
                    accent: true
                    glyph: Glyphs.copy
                    text: AppLocalizations.copyCode
                    onClicked: model.copyCode()
                }
            }
        }
    }
}
