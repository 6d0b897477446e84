pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Auth
import Ombrix.Profiles

// "/onboarding/profile?source=<id>": the account's first profile (name,
// avatar, PIN, kids settings), created with "Get Started". Every rule, text
// and request is the model's.
AuthPage {
    id: page
    objectName: "onboardingProfileScreen"
    // The router's entry (a map whose keys differ by route), read as it comes.
    property var entry: ({})
    property RouterModel router
    readonly property AppContent app: StartupGate.content as AppContent
    property OnboardingProfileModel model: OnboardingProfileModel {
        content: page.app
        sourceId: page.entry.args && page.entry.args.source ? page.entry.args.source : ""
    }
    mosaic: false
    maxFormWidth: 480

    ColumnLayout {
        width: parent ? parent.width : 0
        spacing: 0

        AuthLogoLockup { size: 36 }
        Item { implicitHeight: 28 }
        AuthHeading {
            Layout.fillWidth: true
            title: AppLocalizations.createProfile
            subtitle: AppLocalizations.personaliseYourExperience
        }
        Item { implicitHeight: 24 }
        TvTextField {
            id: nameField
            objectName: "onboardingProfileName"
            Layout.fillWidth: true
            label: AppLocalizations.name
            text: page.model.name
            enabled: !page.model.saving
            onChanged: (value) => page.model.name = value
            onSubmitted: page.model.submit()
        }
        Item { implicitHeight: 16 }
        Text {
            text: AppLocalizations.icon
            textFormat: Text.PlainText
            font: Theme.titleSmall.font
            color: Theme.text
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Item { implicitHeight: 8 }
        AvatarPicker {
            Layout.fillWidth: true
            model: page.model.picker
        }
        Item { implicitHeight: 12 }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.outlineVariant }
        OmbrixSwitchListTile {
            objectName: "onboardingProfilePinSwitch"
            Layout.fillWidth: true
            title: AppLocalizations.profilePin
            subtitle: AppLocalizations.profilePinSubtitle
            checked: page.model.pinEnabled
            onChangeRequested: (value) => page.model.pinEnabled = value
        }
        ProfilePinField {
            objectName: "onboardingProfilePin"
            Layout.fillWidth: true
            visible: page.model.pinEnabled
            text: page.model.pin
            onTextChanged: page.model.pin = text
            onSubmitted: page.model.submit()
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.outlineVariant }
        OmbrixSwitchListTile {
            objectName: "onboardingProfileKidsSwitch"
            Layout.fillWidth: true
            title: AppLocalizations.kidsProfile
            subtitle: AppLocalizations.kidsProfileSubtitle
            checked: page.model.isKids
            onChangeRequested: (value) => page.model.isKids = value
        }
        Row {
            Layout.alignment: Qt.AlignHCenter
            visible: page.model.isKids
            spacing: 12
            OmbrixIconButton {
                objectName: "onboardingProfileAgeDown"
                anchors.verticalCenter: parent.verticalCenter
                enabled: page.model.canDecreaseAge
                label: AppLocalizations.decreaseChildAge
                glyph: Glyphs.minus
                onClicked: page.model.decreaseAge()
            }
            Text {
                objectName: "onboardingProfileAge"
                anchors.verticalCenter: parent.verticalCenter
                width: 96
                horizontalAlignment: Text.AlignHCenter
                text: page.model.ageLabel
                textFormat: Text.PlainText
                font: Theme.titleMedium.font
                color: Theme.text
            }
            OmbrixIconButton {
                objectName: "onboardingProfileAgeUp"
                anchors.verticalCenter: parent.verticalCenter
                enabled: page.model.canIncreaseAge
                label: AppLocalizations.increaseChildAge
                glyph: Glyphs.plus
                onClicked: page.model.increaseAge()
            }
        }
        Item { implicitHeight: 24 }
        AuthPrimaryAction {
            objectName: "onboardingProfileSubmit"
            Layout.fillWidth: true
            label: AppLocalizations.getStarted
            enabled: page.model.canSubmit
            loading: page.model.saving
            onClicked: page.model.submit()
        }
        Item { implicitHeight: 24 }
    }
}
