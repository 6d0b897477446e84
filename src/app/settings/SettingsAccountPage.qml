pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Settings

// The account page ("/settings/account"): the account's e-mail and its
// verification, the profile section, the device link and the logout
// section.
Column {
    id: root
    required property SettingsScreenModel frame
    property RouterModel router
    focus: true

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

    // The profile section (profiles, default profile, preference sync).
    Column {
        objectName: "accountProfileSection"
        width: root.width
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
    Column {
        objectName: "accountLogoutSection"
        width: root.width
    }
}
