pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Profiles
import Ombrix.Profiles

// The onboarding wizard's page, for the screenshots. Inside the kit's
// scope, like the application content.
ComponentKitScope {
    id: page
    required property ProfileWizardModel model

    ProfileWizardOnboarding {
        anchors.fill: parent
        model: page.model
    }
}
