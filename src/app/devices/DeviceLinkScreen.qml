pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Devices

// "/link-device": a signed-in device confirms the code shown on a TV.
// Inside the kit's scope the code is typed into six cells; in TV mode (the
// kit's controls are off there) into one text field, whose on-screen
// keyboard shows the code layout.
Page {
    id: page
    // The router's entry (a map whose keys differ by route), read as it comes.
    property var entry: ({})
    property RouterModel router
    readonly property AppContent app: StartupGate.content as AppContent
    // Given by a test; otherwise the page's own.
    property DeviceLinkViewModel linkModel: DeviceLinkViewModel {
        content: page.app
        routeCode: page.entry && page.entry.query && page.entry.query.code ? page.entry.query.code : ""
    }
    readonly property DeviceLinkViewModel model: page.linkModel
    readonly property bool cells: ComponentKitScope.useForControl
    background: Rectangle { color: Theme.scaffoldBackground }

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
                font.pointSize: Theme.headlineSmall.font.pointSize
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
            OneTimeCodeField {
                id: codeCells
                objectName: "deviceCodeCells"
                visible: page.cells
                focus: page.cells
                Layout.fillWidth: true
                accessibleName: AppLocalizations.enterDeviceCode
                cellWidth: page.model.cellWidth(width)
                cellHeight: page.model.cellHeight(Theme.textScale)
                errorText: page.model.errorText
                enabled: !page.model.submitting
                text: page.model.code
                edit: (value) => page.model.updateCode(value)
                onSubmitted: page.model.confirmCode()
                // Once the page stands in its scope (which decides the form).
                Component.onCompleted: Qt.callLater(() => { if (page.cells) codeCells.forceActiveFocus() })
            }
            TvTextField {
                id: codeField
                objectName: "deviceCodeField"
                visible: !page.cells
                focus: !page.cells
                Layout.fillWidth: true
                horizontalAlignment: TextInput.AlignHCenter
                label: AppLocalizations.enterDeviceCode
                floatingLabel: true
                hint: "ABC123"
                enabled: !page.model.submitting
                autofocus: !page.cells
                maxLength: 6
                capitalization: "characters"
                font: Qt.font({ family: Theme.bodyLarge.font.family, pixelSize: 22, letterSpacing: 4 })
                inputMethodHints: Qt.ImhUppercaseOnly | Qt.ImhNoPredictiveText
                Component.onCompleted: codeField.text = page.model.code
                onChanged: (text) => codeField.text = page.model.updateCode(text)
                onSubmitted: page.model.confirmCode()
            }
            Label {
                objectName: "deviceCodeError"
                Layout.fillWidth: true
                visible: !page.cells && page.model.errorText.length > 0
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                text: page.model.errorText
                textFormat: Text.PlainText
                color: Theme.error
                Accessible.role: Accessible.AlertMessage
            }
            OmbrixFilledButton {
                objectName: "deviceConfirmButton"
                Layout.fillWidth: true
                minimumHeight: 48
                enabled: page.model.canConfirm
                busy: page.model.submitting
                text: page.model.submitting ? "" : AppLocalizations.confirm
                onClicked: page.model.confirmCode()
            }
        }
    }
}
