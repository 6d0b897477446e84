pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Auth
import Ombrix.Profiles
import Ombrix.Sources

// The source step of the profile wizard (`model`): step 3 of the add-profile
// dialog (existing source, new source, extensions), or page 1 of onboarding
// (new source, existing source when offered, extensions, remote
// configuration). The new source's form stays alive while another card is
// chosen in onboarding, so its values survive.
Column {
    id: root
    required property ProfileWizardModel model
    // Where the form scrolls to show a field (the owner's Flickable).
    property Flickable flickable: null
    readonly property bool onboarding: root.model.onboarding
    readonly property int choice: root.model.sourceChoice
    // The notice that the new source is on the account already.
    readonly property Item notice: existsNotice
    // Where the keyboard enters the step.
    readonly property Item firstCard: root.onboarding && root.choice !== ProfileWizardModel.SourceChoice.newSource ? newCard : existingCard
    // The new source's form of onboarding.
    readonly property SourceFormWidget onboardingForm: newSourceForm
    spacing: 12

    function choose(value: int) {
        if (root.onboarding) root.model.chooseOnboardingSource(value)
        else root.model.chooseSource(value)
    }

    WizardSectionTitle {
        visible: !root.onboarding
        text: AppLocalizations.profileWizardSource
    }
    WizardSectionHelper {
        visible: !root.onboarding
        text: AppLocalizations.profileWizardSourceHelper
    }

    // Onboarding: the new-source card stands in for the form while another
    // choice is selected.
    SourceRadioCard {
        id: newCard
        objectName: "wizardSourceNewCard"
        visible: root.onboarding && root.choice !== ProfileWizardModel.SourceChoice.newSource
        width: parent.width
        title: AppLocalizations.profileWizardSourceNew
        subtitle: AppLocalizations.newSourceDesc
        selected: false
        onChosen: root.choose(ProfileWizardModel.SourceChoice.newSource)
    }
    SourceFormWidget {
        id: newSourceForm
        objectName: "wizardOnboardingSourceForm"
        visible: root.onboarding && root.choice === ProfileWizardModel.SourceChoice.newSource
        width: parent.width
        form: root.model.sourceForm
        flickable: root.flickable
        // Enter does what "Continue" does.
        onSubmitted: root.model.next()
    }

    AuthNotice {
        id: existsNotice
        objectName: "wizardSourceExistsNotice"
        visible: root.model.sourceAlreadyExists && root.onboarding
        width: parent.width
        message: AppLocalizations.sourceAlreadyExists
    }
    SourceRadioCard {
        id: existingCard
        objectName: "wizardSourceExistingCard"
        visible: !root.onboarding || root.model.showExistingSource
        width: parent.width
        title: AppLocalizations.profileWizardSourceExisting
        subtitle: AppLocalizations.profileWizardSourceExistingSubtitle
        selected: root.choice === ProfileWizardModel.SourceChoice.existingSource
        onChosen: root.choose(ProfileWizardModel.SourceChoice.existingSource)

        Item {
            width: parent.width
            height: 40
            visible: root.model.sourcePickerView === ProfileWizardModel.SourcePickerView.loading
            OmbrixCircularProgress {
                anchors.centerIn: parent
            }
        }
        ErrorState {
            visible: root.model.sourcePickerView === ProfileWizardModel.SourcePickerView.error
            width: parent.width
            hasRetry: true
            onRetry: root.model.reloadSources()
        }
        Text {
            visible: root.model.sourcePickerView === ProfileWizardModel.SourcePickerView.empty
            width: parent.width
            text: AppLocalizations.profileWizardNoSource
            textFormat: Text.PlainText
            font: Theme.bodyMedium.font
            color: Theme.mutedText
        }
        Text {
            visible: root.model.sourcePickerView === ProfileWizardModel.SourcePickerView.list
            text: AppLocalizations.profileWizardChooseSource
            textFormat: Text.PlainText
            font: Theme.labelLarge.font
            color: Theme.mutedText
        }
        Flow {
            visible: root.model.sourcePickerView === ProfileWizardModel.SourcePickerView.list
            width: parent.width
            spacing: 8
            Repeater {
                model: root.model.sourceRows
                OmbrixChoicePill {
                    // A source of the account (a map: id, name).
                    required property var modelData
                    objectName: "wizardExistingSource"
                    text: modelData.name
                    selected: root.model.existingSourceId === modelData.id
                    showCheckmark: true
                    onSelectionRequested: root.model.existingSourceId = modelData.id
                }
            }
        }
    }

    SourceRadioCard {
        objectName: "wizardSourceNewAddCard"
        visible: !root.onboarding
        width: parent.width
        title: AppLocalizations.profileWizardSourceNew
        subtitle: AppLocalizations.profileWizardSourceNewSubtitle
        selected: root.choice === ProfileWizardModel.SourceChoice.newSource
        onChosen: root.choose(ProfileWizardModel.SourceChoice.newSource)

        SourceFormWidget {
            width: parent.width
            form: root.model.sourceForm
            flickable: root.flickable
        }
    }

    SourceRadioCard {
        objectName: "wizardSourceExtensionsCard"
        width: parent.width
        title: AppLocalizations.stremioAddons
        subtitle: AppLocalizations.stremioInstallAddonHelp
        selected: root.choice === ProfileWizardModel.SourceChoice.extensions
        onChosen: root.choose(ProfileWizardModel.SourceChoice.extensions)

        TvTextField {
            objectName: "wizardExtensionUrls"
            width: parent.width
            label: AppLocalizations.stremioAddonUrl
            hint: "https://.../manifest.json"
            keyboardType: "url"
            maxLines: 6
            text: root.model.extensionUrlsText
            onChanged: (text) => root.model.extensionUrlsText = text
        }
    }

    SourceRadioCard {
        objectName: "wizardSourcePairingCard"
        visible: root.onboarding
        width: parent.width
        title: AppLocalizations.remoteConfiguration
        subtitle: AppLocalizations.remoteConfigurationDesc
        selected: root.choice === ProfileWizardModel.SourceChoice.pairing
        onChosen: root.choose(ProfileWizardModel.SourceChoice.pairing)

        Row {
            width: parent.width
            spacing: 8
            OmbrixIcon {
                glyph: Glyphs.link
                size: 18
                color: Theme.mutedText
            }
            Text {
                width: parent.width - 26
                text: AppLocalizations.pairingWizardHelper
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.bodySmall.font
                color: Theme.mutedText
            }
        }
    }
}
