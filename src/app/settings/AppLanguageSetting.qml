pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Settings

// The application-language row: the current choice under its title; a tap
// opens the chooser (320 wide, scrollable) with the device language and
// the ten languages, the current one checked. Dismissing it changes
// nothing; a choice is saved and switches every text at once.
SettingsNavRow {
    id: root
    property AppContent app: StartupGate.content as AppContent
    // A model made by a test or a screenshot, else the row's own.
    property AppLanguageSettingModel injected: null
    readonly property AppLanguageSettingModel model: root.injected !== null ? root.injected : own
    readonly property alias dialog: chooser

    objectName: "appLanguageRow"
    title: AppLocalizations.appLanguage
    subtitle: root.model.subtitle
    trailing: SettingsChevron {}
    onTapped: if (root.model.beginChoice()) chooser.open()

    AppLanguageSettingModel {
        id: own
        content: root.injected === null ? root.app : null
    }

    OmbrixAlertDialog {
        id: chooser
        objectName: "appLanguageDialog"
        parent: Overlay.overlay
        title: AppLocalizations.appLanguage
        maxWidth: 320
        // Set by an option so that closing tells a choice from a dismissal.
        property int chosen: -1
        onOpened: chooser.chosen = -1
        onClosed: {
            if (chooser.chosen >= 0) root.model.choose(chooser.chosen)
            else root.model.dismiss()
        }
        Column {
            width: 272
            Repeater {
                model: root.model.options
                delegate: SettingsNavRow {
                    id: option
                    // A map of the option (label, selected), so a var.
                    required property var modelData
                    required property int index
                    objectName: "languageOption-" + option.index
                    width: parent.width
                    title: option.modelData.label
                    focus: option.modelData.selected
                    autofocus: option.modelData.selected
                    Accessible.selected: option.modelData.selected
                    trailing: OmbrixIcon {
                        visible: option.modelData.selected
                        glyph: Glyphs.check
                        size: 20
                        color: Theme.primary
                    }
                    onTapped: {
                        chooser.chosen = option.index
                        chooser.close()
                    }
                    Component.onCompleted: if (option.modelData.selected) option.forceActiveFocus()
                }
            }
        }
    }
}
