pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Sync

// The first import of a new profile ended with failures: the failed
// sources, then Retry (focused at once), Edit source when the first failure
// names its source, and Continue without them.
FirstSetupLibraryPage {
    id: page
    required property BootSyncGateModel model

    heading: AppLocalizations.firstSetupImportFailed

    Column {
        Repeater {
            model: page.model.rows
            delegate: SyncResultRow {
                required property syncResultRow modelData
                width: parent ? parent.width : 0
                result: modelData
            }
        }
    }
    Item { height: 24 }
    Column {
        spacing: 8
        OmbrixFilledButton {
            id: retry
            objectName: "firstImportRetry"
            visible: page.model.showsRetry
            width: parent.width
            text: AppLocalizations.retry
            focus: visible
            KeyNavigation.down: editSource.visible ? editSource : continueButton
            onClicked: page.model.retryFirstImport()
            FocusBorder { }
        }
        OmbrixOutlinedButton {
            id: editSource
            objectName: "firstImportEditSource"
            visible: page.model.showsEditSource
            width: parent.width
            text: AppLocalizations.editSource
            KeyNavigation.up: retry
            KeyNavigation.down: continueButton
            onClicked: page.model.editSource()
            FocusBorder { }
        }
        OmbrixTextButton {
            id: continueButton
            objectName: "firstImportContinue"
            width: parent.width
            text: AppLocalizations.syncStageRecapContinue
            focus: !retry.visible
            KeyNavigation.up: editSource.visible ? editSource : retry
            onClicked: page.model.continueWithoutImport()
            FocusBorder { }
        }
    }

    // The three buttons' focus: a 2-wide border in the primary colour
    // inside the button's edge.
    component FocusBorder: Rectangle {
        anchors.fill: parent
        visible: parent.activeFocus
        color: "transparent"
        radius: 12
        border.width: 2
        border.color: Theme.primary
    }
}
