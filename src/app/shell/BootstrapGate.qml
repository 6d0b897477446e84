import QtQuick
import QtQuick.Controls
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Sync
import Ombrix.Shell

// Covers the pages while the one-time local-data migration runs or after
// it failed ("Retry", "Continue anyway"); otherwise lets them through.
Rectangle {
    id: gate
    required property BootstrapGateModel model
    visible: gate.model.view !== BootstrapGateModel.View.page
    color: Theme.surface

    // Takes every pointer event while it covers the page.
    MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons }

    // A first-setup import is pending for the selected profile: the
    // library's progress page, running.
    Loader {
        objectName: "bootstrapLibraryProgress"
        anchors.fill: parent
        active: gate.model.view === BootstrapGateModel.View.libraryProgress
        sourceComponent: FirstSetupLibraryProgress {
            message: AppLocalizations.loading
        }
    }

    Column {
        visible: gate.model.view !== BootstrapGateModel.View.libraryProgress
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 460)
        spacing: 16

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 72
            height: 72
            radius: 36
            color: Theme.surfaceContainerHigh
            Label {
                anchors.centerIn: parent
                text: gate.model.view === BootstrapGateModel.View.error ? "\u26A0" : "\u21BB"
                font.pixelSize: 32
                color: gate.model.view === BootstrapGateModel.View.error ? Theme.error : Theme.primary
                textFormat: Text.PlainText
            }
        }
        Label {
            objectName: "bootstrapTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: gate.model.view === BootstrapGateModel.View.error ? AppLocalizations.bootstrapErrorTitle
                : AppLocalizations.bootstrapTitle
            font.pixelSize: 22
            font.bold: true
            color: Theme.onSurface
            textFormat: Text.PlainText
        }
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            visible: text.length > 0
            text: gate.model.view === BootstrapGateModel.View.error ? gate.model.message : gate.model.stage
            font.pixelSize: gate.model.view === BootstrapGateModel.View.error ? 15 : 12
            color: gate.model.view === BootstrapGateModel.View.error ? Theme.onSurface : Theme.mutedText
            textFormat: Text.PlainText
            Accessible.role: Accessible.StaticText
        }
        OmbrixLinearProgress {
            width: parent.width
            minimumHeight: 8
            visible: gate.model.view !== BootstrapGateModel.View.error
        }
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            visible: gate.model.view === BootstrapGateModel.View.progress
            text: AppLocalizations.bootstrapHint
            font.pixelSize: 12
            color: Theme.mutedText
            textFormat: Text.PlainText
        }
        OmbrixFilledButton {
            id: retryButton
            objectName: "bootstrapRetry"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: gate.model.view === BootstrapGateModel.View.error
            glyph: Glyphs.refreshCw
            text: AppLocalizations.bootstrapRetry
            onVisibleChanged: if (visible) forceActiveFocus()
            onClicked: gate.model.retry()
        }
        OmbrixTextButton {
            objectName: "bootstrapContinue"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: gate.model.view === BootstrapGateModel.View.error
            accent: true
            text: AppLocalizations.bootstrapContinue
            onClicked: gate.model.continueAnyway()
        }
    }
}
