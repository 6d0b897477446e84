pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Settings
import Ombrix.Catalogue

// The live settings page ("/settings/live"): presentation, the channel
// organisation rows, the programme guide set-up and the live playback
// options, each row addressable by its target id.
Column {
    id: root
    property AppContent app
    // A model made by a test or a screenshot, else the page's own.
    property LiveSettingsModel injected: null
    readonly property LiveSettingsModel model: root.injected !== null ? root.injected : own
    focus: true

    LiveSettingsModel {
        id: own
        content: root.injected === null ? root.app : null
        tv: FocusToolkit.tv
    }

    // Opens the manage-categories sheet for "live".
    function showLiveCategoryManagement() { liveCategories.openFor("live") }
    ManageCategoriesSheet {
        id: liveCategories
        appContent: root.app
        contentType: "live"
    }

    Connections {
        target: root.model
        function onCategoryManagementRequested() { root.showLiveCategoryManagement() }
        function onNameCleaningReady(prefixes: string, suffixes: string) {
            prefixesField.text = prefixes
            suffixesField.text = suffixes
            cleaningDialog.open()
        }
    }

    component FormatCombo: ComboBox {
        id: combo
        flat: true
        font.pixelSize: 13
        implicitWidth: 160
        contentItem: Text {
            verticalAlignment: Text.AlignVCenter
            rightPadding: combo.indicator ? combo.indicator.width : 0
            text: combo.displayText
            textFormat: Text.PlainText
            color: Theme.text
            font.pixelSize: 13
            elide: Text.ElideRight
        }
    }

    SettingsSection {
        width: root.width
        compactTop: true
        grouped: true
        title: AppLocalizations.liveDisplaySection
        SettingsTarget {
            targetId: "live-display"
            SettingsDropdownRow {
                objectName: "liveDisplayRow"
                title: AppLocalizations.liveDisplayMode
                subtitle: AppLocalizations.liveDisplayModeSubtitle
                FormatCombo {
                    objectName: "liveDisplayDropdown"
                    focus: true
                    anchors.verticalCenter: parent.verticalCenter
                    model: root.model.displayModeLabels
                    currentIndex: root.model.displayModeIndex
                    onActivated: (index) => root.model.chooseDisplayMode(index)
                }
            }
        }
    }

    SettingsSection {
        width: root.width
        grouped: true
        title: AppLocalizations.liveSettingsChannelsSection
        SettingsTarget {
            targetId: "live-categories"
            SettingsNavRow {
                objectName: "liveCategoriesRow"
                title: AppLocalizations.manageLiveCategories
                subtitle: AppLocalizations.manageLiveCategoriesSubtitle
                trailing: SettingsChevron {}
                onTapped: root.model.openCategoryManagement()
            }
        }
        SettingsTarget {
            targetId: "live-channel-name-cleaning"
            SettingsNavRow {
                objectName: "liveNameCleaningRow"
                title: AppLocalizations.channelNameCleaning
                subtitle: AppLocalizations.channelNameCleaningSubtitle
                trailing: SettingsChevron {}
                onTapped: root.model.openNameCleaning()
            }
        }
        SettingsTarget {
            targetId: "live-channels"
            SettingsNavRow {
                objectName: "liveChannelsRow"
                title: AppLocalizations.manageChannels
                subtitle: AppLocalizations.manageChannelsSubtitle
                trailing: SettingsChevron {}
                onTapped: root.model.openChannels()
            }
        }
    }

    SettingsSection {
        width: root.width
        grouped: true
        title: AppLocalizations.settingsGuideSetup
        SettingsTarget {
            targetId: "guide-setup"
            SettingsNavRow {
                objectName: "liveGuideSetupRow"
                title: AppLocalizations.settingsGuideSetup
                trailing: SettingsChevron {}
                onTapped: root.model.openGuideSetup()
            }
        }
    }

    SettingsSection {
        width: root.width
        grouped: true
        title: AppLocalizations.liveSettingsQualitySection
        SettingsTarget {
            targetId: "live-merge"
            SettingsToggleRow {
                objectName: "liveMergeRow"
                title: AppLocalizations.liveAutoMerge
                subtitle: AppLocalizations.liveAutoMergeSubtitle
                value: root.model.mergeValue
                enabled: root.model.mergeEnabled
                onToggled: (value) => root.model.setMerge(value)
            }
        }
        SettingsTarget {
            targetId: "live-separate-channels"
            SettingsToggleRow {
                objectName: "liveSeparateRow"
                title: AppLocalizations.separateLiveChannels
                subtitle: AppLocalizations.separateLiveChannelsSubtitle
                value: root.model.separateValue
                enabled: root.model.separateEnabled
                onToggled: (value) => root.model.setSeparate(value)
            }
        }
        SettingsTarget {
            targetId: "live-auto-quality"
            visible: root.model.autoQualityLoaded
            SettingsToggleRow {
                objectName: "liveAutoQualityRow"
                title: AppLocalizations.autoQualitySwitch
                subtitle: AppLocalizations.autoQualitySwitchSubtitle
                value: root.model.autoQualityValue
                onToggled: (value) => root.model.setAutoQuality(value)
            }
        }
        SettingsTarget {
            targetId: "live-stream-format"
            visible: root.model.streamFormatVisible
            SettingsDropdownRow {
                objectName: "liveStreamFormatRow"
                title: AppLocalizations.liveStreamFormat
                FormatCombo {
                    objectName: "liveStreamFormatDropdown"
                    anchors.verticalCenter: parent.verticalCenter
                    enabled: root.model.streamFormatEnabled
                    model: root.model.streamFormatLabels
                    currentIndex: root.model.streamFormatIndex
                    onActivated: (index) => root.model.chooseStreamFormat(index)
                }
            }
        }
        SettingsTarget {
            targetId: "live-buffer"
            BufferLevelSettingsRow {
                live: true
            }
        }
    }

    OmbrixAlertDialog {
        id: cleaningDialog
        objectName: "nameCleaningDialog"
        title: AppLocalizations.channelNameCleaning
        text: AppLocalizations.channelNameCleaningDescription
        onAccepted: root.model.saveNameCleaning(prefixesField.text, suffixesField.text)
        Column {
            width: parent ? parent.width : 320
            spacing: 12
            TvTextField {
                id: prefixesField
                objectName: "namePrefixesField"
                width: parent.width
                focus: true
                label: AppLocalizations.channelNamePrefixes
                hint: "FR:, UK:"
            }
            TvTextField {
                id: suffixesField
                objectName: "nameSuffixesField"
                width: parent.width
                label: AppLocalizations.channelNameSuffixes
                hint: "| HD, FHD"
            }
        }
        actions: [
            OmbrixTextButton {
                objectName: "nameCleaningCancel"
                text: AppLocalizations.cancel
                onClicked: cleaningDialog.reject()
            },
            OmbrixFilledButton {
                objectName: "nameCleaningSave"
                text: AppLocalizations.save
                onClicked: cleaningDialog.accept()
            }
        ]
    }
}
