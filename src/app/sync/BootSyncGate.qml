import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Sync

// What the start-up sync lays over the shell: a blank page while a
// foreground gate is about to appear, the stage view, the recap, or the
// first-import pages of a new profile. It takes every pointer event and the
// focus while it covers; the shell below is disabled meanwhile. The
// first-import progress page fades out over 180 ms when the import ends.
FocusScope {
    id: gate
    required property BootSyncGateModel model
    readonly property int cover: gate.model.cover
    readonly property bool covered: gate.model.covered
    readonly property bool reducedMotion: KitStyle.reducedMotion
    readonly property bool progressPage: gate.cover === BootSyncGateModel.FirstImportProgress
                                        || gate.cover === BootSyncGateModel.FirstImportQueued
    // The progress page is fading out.
    property bool leaving: false

    visible: gate.covered || gate.leaving
    onCoveredChanged: if (gate.covered) gate.forceActiveFocus()
    onProgressPageChanged: {
        if (!gate.progressPage && gate.model.fadeOnLeave && !gate.reducedMotion) {
            gate.leaving = true
            handoff.restart()
        } else if (gate.progressPage) {
            handoff.stop()
            gate.leaving = false
            progressLoader.opacity = 1
        }
    }

    // Takes every pointer event while it covers the shell.
    MouseArea {
        anchors.fill: parent
        enabled: gate.covered
        acceptedButtons: Qt.AllButtons
    }

    Rectangle {
        objectName: "bootSyncBlank"
        anchors.fill: parent
        visible: gate.cover === BootSyncGateModel.Blank
        color: Theme.surface
    }
    Loader {
        objectName: "bootSyncRunning"
        anchors.fill: parent
        active: gate.cover === BootSyncGateModel.Running && gate.model.stageView !== null
        focus: active
        sourceComponent: SyncStageView {
            model: gate.model.stageView
            focus: true
        }
    }
    Loader {
        objectName: "bootSyncRecap"
        anchors.fill: parent
        active: gate.cover === BootSyncGateModel.Recap
        focus: active
        sourceComponent: BootSyncRecapView {
            model: gate.model
            focus: true
        }
    }
    Loader {
        objectName: "bootSyncRecovery"
        anchors.fill: parent
        active: gate.cover === BootSyncGateModel.FirstImportRecovery
        focus: active
        sourceComponent: FirstImportRecovery {
            model: gate.model
            focus: true
        }
    }
    Loader {
        id: progressLoader
        objectName: "bootSyncFirstImport"
        anchors.fill: parent
        active: gate.progressPage || gate.leaving
        enabled: gate.progressPage
        focus: gate.progressPage
        sourceComponent: FirstSetupLibraryProgress {
            message: gate.model.progressMessage
            progress: gate.model.progress
            detail: gate.model.progressDetail
        }
    }
    NumberAnimation {
        id: handoff
        target: progressLoader
        property: "opacity"
        from: 1
        to: 0
        duration: 180
        onFinished: {
            gate.leaving = false
            progressLoader.opacity = 1
        }
    }
}
