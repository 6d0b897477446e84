import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Auth
import Ombrix.Profiles

// "/onboarding": the safety net (checking, or Retry after a failed
// recovery), then the onboarding wizard. Every rule and request is the
// model's.
Page {
    id: page
    objectName: "onboardingScreen"
    // The router's entry (a map whose keys differ by route), read as it comes.
    property var entry: ({})
    property RouterModel router
    readonly property AppContent app: StartupGate.content as AppContent
    property OnboardingScreenModel model: OnboardingScreenModel { content: page.app }
    background: Rectangle { color: Theme.scaffoldBackground }

    AuthPage {
        anchors.fill: parent
        visible: page.model.view !== OnboardingScreenModel.View.ready
        mosaic: false
        maxFormWidth: 420
        ColumnLayout {
            width: parent ? parent.width : 0
            spacing: 32
            AuthLogoLockup {
                Layout.alignment: Qt.AlignHCenter
                size: 36
            }
            OmbrixCircularProgress {
                objectName: "onboardingChecking"
                Layout.alignment: Qt.AlignHCenter
                visible: page.model.view === OnboardingScreenModel.View.checking
                label: AppLocalizations.loading
            }
            OmbrixFilledButton {
                objectName: "onboardingRetry"
                Layout.alignment: Qt.AlignHCenter
                visible: page.model.view === OnboardingScreenModel.View.failed
                focus: visible
                text: AppLocalizations.retry
                onClicked: page.model.retry()
            }
        }
    }

    // The onboarding wizard: page 2 for a resumed customisation
    // (`model.pendingProfile`), else page 1.
    Loader {
        id: wizardSlot
        objectName: "onboardingWizardSlot"
        anchors.fill: parent
        active: page.model.view === OnboardingScreenModel.View.ready
        focus: active
        sourceComponent: Item {
            id: holder
            readonly property ProfileWizardModel wizard: page.model.createWizard(holder)
            Loader {
                anchors.fill: parent
                active: holder.wizard !== null
                focus: true
                sourceComponent: ProfileWizardOnboarding {
                    focus: true
                    model: holder.wizard
                }
            }
        }
    }
}
