import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Settings

// The appearance category page ("/settings/display"): the colour mode, the
// interface style page, the application language and the customization
// page.
Column {
    id: root
    required property SettingsScreenModel frame
    property AppContent app
    // Models made by a test or a screenshot, else the page's own.
    property AppearanceSettingsModel injected: null
    property AppLanguageSettingModel injectedLanguage: null
    focus: true

    AppearanceSettingsModel {
        id: own
        content: root.injected === null ? root.app : null
    }

    SettingsSection {
        objectName: "appearanceSection"
        width: root.width
        compactTop: true
        title: AppLocalizations.appearance
        grouped: true
        SettingsTarget {
            targetId: "appearance-theme"
            ThemeModeSelector {
                model: root.injected !== null ? root.injected : own
            }
        }
        SettingsTarget {
            targetId: "appearance-style"
            SettingsNavRow {
                objectName: "appearanceStyle"
                focus: true
                title: AppLocalizations.interfaceStyle
                subtitle: AppLocalizations.settingsAppearanceStyleSummary
                trailing: SettingsChevron {}
                onTapped: root.frame.open("/settings/appearance")
            }
        }
        SettingsTarget {
            targetId: "app-language"
            AppLanguageSetting {
                app: root.app
                injected: root.injectedLanguage
            }
        }
    }
    SettingsSection {
        objectName: "catalogueOrganizationSection"
        width: root.width
        title: AppLocalizations.settingsCatalogueOrganization
        grouped: true
        SettingsNavRow {
            objectName: "customizePages"
            title: AppLocalizations.customizePages
            subtitle: AppLocalizations.customizePagesSubtitle
            trailing: SettingsChevron {}
            onTapped: root.frame.open("/settings/customization")
        }
    }
}
