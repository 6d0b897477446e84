pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Profiles
import Ombrix.Profiles

// The add-profile wizard over a plain page, for the screenshots; the dialog
// opens on demand ("wizard"). Inside the kit's scope, like the application
// content.
ComponentKitScope {
    id: page
    required property ProfileWizardModel model
    property alias wizard: wizard

    Rectangle {
        anchors.fill: parent
        color: Theme.scaffoldBackground
    }
    ProfileWizardDialog {
        id: wizard
        model: page.model
    }
}
