pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Settings

// The account page ("/settings/account"): the account's e-mail and its
// verification, the profile section, the device link and the logout
// section.
Column {
    id: root
    required property SettingsScreenModel frame
    property RouterModel router
    property AppContent app
    // A model made by a test or a screenshot, else the page's own.
    property AccountActionsModel injected: null
    readonly property AccountActionsModel actions: root.injected !== null ? root.injected : own
    focus: true

    AccountActionsModel {
        id: own
        content: root.injected === null ? root.app : null
    }

    SettingsSection {
        objectName: "accountEmailSection"
        width: root.width
        compactTop: true
        grouped: true
        SettingsTarget {
            targetId: "account-email"
            visible: root.frame.accountEmail.length > 0
            SettingsNavRow {
                objectName: "accountEmailRow"
                title: root.frame.accountEmail
                subtitle: AppLocalizations.email
                tappable: false
            }
        }
        EmailPreferencesSettingsSection {
            display: EmailPreferencesSection.Verification
        }
    }

    // The profile section (profiles, default profile, preference sync, and
    // a kids profile's age and allowed content).
    SettingsSection {
        objectName: "accountProfileSection"
        width: root.width
        visible: root.actions.profileLoaded
        title: AppLocalizations.profiles
        grouped: true
        SettingsTarget {
            targetId: "profiles"
            SettingsNavRow {
                objectName: "manageProfilesRow"
                title: AppLocalizations.manageProfiles
                subtitle: AppLocalizations.manageProfilesSubtitle
                trailing: SettingsChevron {}
                onTapped: root.actions.manageProfiles()
            }
        }
        SettingsTarget {
            targetId: "create-profile"
            SettingsNavRow {
                objectName: "createProfileRow"
                title: AppLocalizations.createProfile
                trailing: SettingsChevron {}
                onTapped: root.actions.createProfile()
            }
        }
        SettingsTarget {
            targetId: "default-profile"
            visible: root.actions.defaultLoaded
            SettingsToggleRow {
                objectName: "defaultProfileRow"
                title: AppLocalizations.defaultProfile
                subtitle: AppLocalizations.skipProfileSelection
                value: root.actions.isDefault
                onToggled: (value) => root.actions.setDefault(value)
            }
        }
        SettingsTarget {
            targetId: "profile-sync"
            SettingsToggleRow {
                objectName: "profileSyncRow"
                enabled: !root.actions.syncBusy
                title: AppLocalizations.profilePreferencesSyncTitle
                subtitle: AppLocalizations.profilePreferencesSyncSubtitle
                value: root.actions.syncValue
                onToggled: (value) => root.actions.toggleSync(value)
            }
        }
        SettingsNavRow {
            objectName: "childAgeRow"
            visible: root.actions.kids
            tappable: false
            title: AppLocalizations.childAge
            trailing: Text {
                text: root.actions.ageText
                textFormat: Text.PlainText
                font.pixelSize: 15 * Theme.textScale
                color: Theme.mutedText
            }
        }
        SettingsNavRow {
            objectName: "allowedContentRow"
            visible: root.actions.kids
            tappable: false
            title: AppLocalizations.allowedContent
            trailing: Text {
                text: root.actions.ratingText
                textFormat: Text.PlainText
                font.pixelSize: 15 * Theme.textScale
                color: Theme.mutedText
            }
        }
    }

    SettingsSection {
        objectName: "accountDeviceSection"
        width: root.width
        title: AppLocalizations.settingsDeviceSection
        grouped: true
        SettingsTarget {
            targetId: "link-device"
            SettingsNavRow {
                objectName: "link-device"
                focus: true
                title: AppLocalizations.linkDevice
                trailing: SettingsChevron {}
                autofocus: true
                onTapped: root.frame.open("/link-device")
            }
        }
    }

    // The logout section (log out, log out everywhere, delete the account).
    SettingsSection {
        objectName: "accountLogoutSection"
        width: root.width
        grouped: true
        SettingsTarget {
            targetId: "logout"
            SettingsNavRow {
                objectName: "logoutRow"
                title: AppLocalizations.logOut
                titleColor: Theme.danger
                trailing: SettingsChevron {}
                onTapped: root.actions.logout()
            }
        }
        SettingsTarget {
            targetId: "logout-all"
            SettingsNavRow {
                objectName: "logoutAllRow"
                title: AppLocalizations.logOutAllDevices
                subtitle: AppLocalizations.logOutAllDevicesConfirm
                titleColor: Theme.danger
                trailing: SettingsChevron {}
                onTapped: root.actions.askLogoutAll()
            }
        }
        SettingsTarget {
            targetId: "delete-account"
            SettingsNavRow {
                objectName: "deleteAccountRow"
                title: AppLocalizations.deleteAccount
                subtitle: AppLocalizations.deleteAccountSubtitle
                titleColor: Theme.danger
                trailing: SettingsChevron {}
                onTapped: root.actions.askDeleteAccount()
            }
        }
    }

    AccountActionDialogs {
        actions: root.actions
    }
}
