pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Dialogs
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Settings

// The data page's backup rows (export and import of the preferences, each
// with a spinner while it runs) and the reset of the local catalogue with
// its confirmation (the row only with `resetShown`: a page may place its own
// row that asks `model.askReset()`). The desktop file dialogs answer the
// section's picker.
Column {
    id: root
    property AppContent app
    // A section made by a test or a screenshot, else the page's own.
    property ProfileDataSection injected: null
    readonly property ProfileDataSection model: root.injected !== null ? root.injected : own
    property bool resetShown: true

    // The settings chevron, or a 20 px spinner while the row's work runs.
    component BusyChevron: Item {
        id: trailing
        property bool busy: false
        implicitWidth: Math.max(chevron.implicitWidth, 20)
        implicitHeight: Math.max(chevron.implicitHeight, 20)
        SettingsChevron {
            id: chevron
            anchors.centerIn: parent
            visible: !trailing.busy
        }
        OmbrixCircularProgress {
            anchors.centerIn: parent
            visible: trailing.busy
            width: 20
            height: 20
            strokeWidth: 2
        }
    }

    ProfileDataSection {
        id: own
        content: root.injected === null ? root.app : null
    }

    Connections {
        target: root.model.desktopPicker
        function onSaveRequested(title: string, suggestedName: string) {
            fileDialog.fileMode = FileDialog.SaveFile
            fileDialog.title = title
            fileDialog.selectedFile = "file:///" + suggestedName
            fileDialog.open()
        }
        function onOpenRequested(title: string) {
            fileDialog.fileMode = FileDialog.OpenFile
            fileDialog.title = title
            fileDialog.open()
        }
    }
    FileDialog {
        id: fileDialog
        nameFilters: ["JSON (*.json)"]
        onAccepted: root.model.desktopPicker.answer(fileDialog.selectedFile)
        onRejected: root.model.desktopPicker.answer("")
    }

    SettingsTarget {
        targetId: "export-settings"
        width: root.width
        SettingsNavRow {
            objectName: "exportSettingsRow"
            title: AppLocalizations.exportSettings
            subtitle: AppLocalizations.exportSettingsSubtitle
            trailing: BusyChevron { busy: root.model.exporting }
            onTapped: if (!root.model.exporting) root.model.exportSettings()
        }
    }
    SettingsTarget {
        targetId: "import-settings"
        width: root.width
        SettingsNavRow {
            objectName: "importSettingsRow"
            title: AppLocalizations.importSettings
            subtitle: AppLocalizations.importSettingsSubtitle
            trailing: BusyChevron { busy: root.model.importing }
            onTapped: if (!root.model.importing) root.model.importSettings()
        }
    }
    SettingsTarget {
        visible: root.resetShown
        targetId: root.resetShown ? "reset-local" : ""
        width: root.width
        SettingsNavRow {
            objectName: "resetLocalRow"
            title: AppLocalizations.settingsResetLocalDataDialogTitle
            titleColor: Theme.danger
            trailing: SettingsChevron {}
            onTapped: root.model.askReset()
        }
    }

    OmbrixAlertDialog {
        objectName: "resetLocalDialog"
        visible: root.model.resetDialogOpen
        title: AppLocalizations.settingsResetLocalDataDialogTitle
        text: AppLocalizations.settingsResetLocalDataDialogBody
        onRejected: root.model.answerReset(false)
        onClosed: root.model.answerReset(false)
        actions: [
            OmbrixTextButton {
                objectName: "resetLocalCancel"
                text: AppLocalizations.cancel
                onClicked: root.model.answerReset(false)
            },
            OmbrixFilledButton {
                objectName: "resetLocalConfirm"
                text: AppLocalizations.settingsResetLocalDataConfirm
                look: KitStyle.dangerButton
                onClicked: root.model.answerReset(true)
            }
        ]
    }
}
