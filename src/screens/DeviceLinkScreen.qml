pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ombrix.Core
import "../widgets"

// "/link-device": a signed-in device confirms the code shown on a TV.
Page {
    id: page
    property var entry: ({})
    property RouterModel router
    readonly property AppContent app: StartupGate.content as AppContent
    background: Rectangle { color: Theme.scaffoldBackground }

    DeviceLinkViewModel {
        id: model
        content: page.app
        routeCode: page.entry && page.entry.query && page.entry.query.code ? page.entry.query.code : ""
    }

    header: OmbrixAppBar {
        title: AppLocalizations.linkDevice
        canGoBack: page.router !== null && page.router.canPop
        onBackRequested: page.router.pop()
    }

    Flickable {
        anchors.fill: parent
        contentHeight: Math.max(height, column.height + 48)
        clip: true

        ColumnLayout {
            id: column
            width: Math.min(page.width - 48, 400)
            x: (page.width - width) / 2
            y: Math.max(24, (parent.height - height) / 2)
            spacing: 16

            Label {
                Layout.alignment: Qt.AlignHCenter
                text: "\u{1F4FA}"
                font.pixelSize: 64
                color: Theme.primary
                textFormat: Text.PlainText
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: AppLocalizations.tvLoginConfirmTitle
                textFormat: Text.PlainText
                font.family: Theme.headlineSmall.font.family
                font.pixelSize: Theme.headlineSmall.font.pixelSize
                font.bold: true
                color: Theme.text
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: AppLocalizations.enterDeviceCode
                textFormat: Text.PlainText
                color: Theme.mutedText
            }
            TvTextField {
                id: codeField
                objectName: "deviceCodeField"
                Layout.fillWidth: true
                horizontalAlignment: TextInput.AlignHCenter
                label: AppLocalizations.enterDeviceCode
                floatingLabel: true
                hint: "ABC123"
                enabled: !model.submitting
                autofocus: true
                font: Qt.font({ family: Theme.bodyLarge.font.family, pixelSize: 22, letterSpacing: 4 })
                inputMethodHints: Qt.ImhUppercaseOnly | Qt.ImhNoPredictiveText
                Component.onCompleted: codeField.text = model.code
                onChanged: (text) => codeField.text = model.updateCode(text)
                onSubmitted: model.confirmCode()
            }
            Label {
                objectName: "deviceCodeError"
                Layout.fillWidth: true
                visible: model.errorText.length > 0
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                text: model.errorText
                textFormat: Text.PlainText
                color: Theme.error
                Accessible.role: Accessible.AlertMessage
            }
            OmbrixFilledButton {
                objectName: "deviceConfirmButton"
                Layout.fillWidth: true
                minimumHeight: 48
                enabled: model.canConfirm
                busy: model.submitting
                text: model.submitting ? "" : AppLocalizations.confirm
                onClicked: model.confirmCode()
            }
        }
    }
}
