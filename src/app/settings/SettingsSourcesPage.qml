pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Sources
import Ombrix.Settings

// The sources page ("/settings/sources"): the profile's source cards under
// the "Sources" heading (sync all, add), the content filters, the
// extensions and the source management rows. Enter on a card opens its
// menu. The route's "sourceAction" runs once the sources have loaded.
Column {
    id: root
    property AppContent app
    property RouterModel router
    property SettingsScreenModel frame
    // A model made by a test or a screenshot, else the page's own.
    property SourcesPageModel injected: null
    property string sourceAction
    property string targetId
    readonly property SourcesPageModel model: root.injected !== null ? root.injected : own
    // The edit and information sheets (screenshots open them).
    readonly property alias editSheet: editSheet
    readonly property alias infoSheet: infoSheet
    // The category picker (screenshots open it).
    readonly property alias categoryPicker: categoryPicker
    readonly property Item kitScope: ComponentKitScope.scope
    focus: true

    SourcesPageModel {
        id: own
        content: root.injected === null ? root.app : null
        sourceAction: root.sourceAction
    }

    SettingsTarget {
        targetId: "sources"
        width: parent.width
        SettingsSection {
            id: sourcesSection
            objectName: "sourcesSection"
            compactTop: true
            title: AppLocalizations.sources
            trailing: Row {
                spacing: 8
                SettingsPill {
                    objectName: "syncAllPill"
                    focus: FocusToolkit.tv && root.model.showSyncAll
                    visible: root.model.showSyncAll
                    enabled: !root.model.syncAllRunning
                    busy: root.model.syncAllRunning
                    glyph: root.width < 520 && !root.model.syncAllRunning ? Glyphs.refreshCw : ""
                    text: root.model.syncAllRunning ? root.model.syncAllProgress
                        : root.width >= 520 ? AppLocalizations.syncAllSources : ""
                    ToolTip.text: AppLocalizations.syncAllSources
                    ToolTip.visible: hovered
                    onTapped: root.model.syncAll()
                }
                SettingsTarget {
                    targetId: "add-source"
                    SettingsPill {
                        objectName: "addSourcePill"
                        focus: FocusToolkit.tv && root.model.view === SourcesPageModel.Empty
                        text: "+ " + AppLocalizations.add
                        onTapped: root.model.addSource()
                    }
                }
            }

            Item {
                objectName: "sourcesContent"
                implicitHeight: stateColumn.implicitHeight
                Column {
                    id: stateColumn
                    width: parent.width
                    spacing: 12
                    LoadingState {
                        visible: root.model.view === SourcesPageModel.Loading
                        width: parent.width
                        compact: true
                        title: AppLocalizations.loading
                        subtitle: AppLocalizations.sources
                    }
                    ErrorState {
                        visible: root.model.view === SourcesPageModel.Error
                        width: parent.width
                        message: root.model.errorText
                        hasRetry: true
                        onRetry: root.model.retryLoad()
                    }
                    Column {
                        objectName: "sourcesEmpty"
                        visible: root.model.view === SourcesPageModel.Empty
                        width: parent.width
                        topPadding: 24
                        spacing: 12
                        OmbrixIcon {
                            anchors.horizontalCenter: parent.horizontalCenter
                            glyph: Glyphs.inbox
                            size: 48
                            color: Theme.mutedText
                        }
                        Text {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: AppLocalizations.noSources
                            textFormat: Text.PlainText
                            font: Theme.bodyLarge.font
                            color: Theme.mutedText
                        }
                    }
                    Repeater {
                        model: root.model.cards
                        delegate: SourceCard {
                            required property string sourceId
                            required property int index
                            objectName: "sourceCardItem-" + sourceId
                            width: stateColumn.width
                            focus: index === 0 && !FocusToolkit.tv
                            onActionChosen: (action) => root.model.runCardAction(sourceId, action)
                            onInfoToggled: root.model.toggleInfo(sourceId)
                            onInfoRequested: root.model.openInfoSheet(sourceId)
                            onSwipeRemoved: root.model.swipeRemove(sourceId)
                            onRetryRequested: root.model.retryServerSync(sourceId)
                        }
                    }
                }
            }
        }
    }

    SettingsSection {
        objectName: "contentFiltersSection"
        width: parent.width
        title: AppLocalizations.contentFilters
        grouped: true
        // The hidden-categories row ("hidden-categories"): opens the picker.
        SettingsTarget {
            objectName: "hiddenCategoriesTarget"
            targetId: "hidden-categories"
            SettingsNavRow {
                objectName: "hiddenCategoriesRow"
                title: AppLocalizations.hiddenCategories
                subtitle: hiddenCategoriesRow.subtitle
                trailing: SettingsChevron {}
                onTapped: categoryPicker.open()
                HiddenCategoriesRowModel {
                    id: hiddenCategoriesRow
                    content: root.injected === null ? root.app : null
                    page: root.injected
                }
            }
        }
    }

    SettingsSection {
        objectName: "extensionsSection"
        width: parent.width
        title: AppLocalizations.stremioAddons
        grouped: true
        SettingsTarget {
            targetId: "stremio"
            SettingsNavRow {
                objectName: "stremio"
                title: AppLocalizations.stremioAddons
                subtitle: AppLocalizations.stremioInstallAddon
                trailing: SettingsChevron {}
                onTapped: if (root.frame) root.frame.open("/settings/stremio-addons")
            }
        }
    }

    SettingsSection {
        objectName: "sourceOptionsSection"
        width: parent.width
        title: AppLocalizations.settingsSourceOptions
        grouped: true
        SettingsTarget {
            targetId: "source-priority"
            SourcePriorityNavRow {
                content: root.app
                shownAsTarget: root.targetId === "source-priority"
            }
        }
        SettingsTarget {
            targetId: "source-refresh"
            SettingsNavRow {
                objectName: "source-refresh"
                title: AppLocalizations.refreshScheduleTitle
                trailing: SettingsChevron {}
                onTapped: root.model.chooseSourceAction("refresh-schedule")
            }
        }
        SettingsTarget {
            targetId: "source-diagnostic"
            SettingsNavRow {
                objectName: "source-diagnostic"
                title: AppLocalizations.settingsDiagnostics
                trailing: SettingsChevron {}
                onTapped: root.model.chooseSourceAction("diagnostic")
            }
        }
        SettingsTarget {
            objectName: "source-epg-target"
            targetId: "source-epg"
            SettingsNavRow {
                objectName: "source-epg"
                title: AppLocalizations.settingsGuideSetup
                trailing: SettingsChevron {}
                onTapped: root.model.chooseSourceAction("edit-epg")
            }
        }
    }

    OmbrixAlertDialog {
        id: dialog
        objectName: "sourcesDialog"
        title: root.model.dialogTitle
        text: root.model.dialogMessage
        onRejected: root.model.answerDialog(false)
        onClosed: if (root.model.dialogOpen) root.model.answerDialog(false)
        actions: [
            OmbrixTextButton {
                objectName: "sourcesDialogCancel"
                text: AppLocalizations.cancel
                onClicked: root.model.answerDialog(false)
            },
            OmbrixFilledButton {
                objectName: "sourcesDialogConfirm"
                text: root.model.dialogConfirm
                look: root.model.dialogDestructive ? KitStyle.dangerButton : KitStyle.filledButton
                onClicked: root.model.answerDialog(true)
            }
        ]
    }

    OmbrixBottomSheet {
        id: choiceSheet
        objectName: "sourceChoiceSheet"
        scrollControlled: true
        showDragHandle: true
        onClosed: if (root.model.choiceRows.length > 0) root.model.choose("")
        onOpened: Qt.callLater(() => { if (choices.count > 0) choices.itemAt(0).forceActiveFocus(Qt.TabFocusReason) })
        SettingsSection {
            width: choiceSheet.width
            compactTop: true
            title: AppLocalizations.settingsSourceSelection
            Repeater {
                id: choices
                model: root.model.choiceRows
                delegate: SettingsNavRow {
                    // An {id, name} map, so a var.
                    required property var modelData
                    objectName: "sourceChoice-" + modelData.id
                    title: modelData.name
                    trailing: SettingsChevron {}
                    onTapped: root.model.choose(modelData.id)
                    KeyNavigation.down: nextItemInFocusChain(true)
                }
            }
        }
    }

    EditSourceSheet {
        id: editSheet
        model: root.model.editor
    }

    CategoryPickerSheet {
        id: categoryPicker
        appContent: root.injected === null ? root.app : null
        page: root.injected
    }

    SourceInfoSheet {
        id: infoSheet
        // Placed on the kit's scope (the shell), which never moves, so the
        // sheet is drawn as the kit's; outside one, on the window's overlay.
        parent: root.kitScope !== null ? root.kitScope : Overlay.overlay
        card: root.model.infoSheet
        onClosed: root.model.closeInfoSheet()
    }

    // The model asks; the popups follow.
    Component.onCompleted: {
        if (root.model.editor !== null) editSheet.open()
        if (root.model.infoSheet.id !== undefined) infoSheet.open()
        if (root.model.dialogOpen) dialog.open()
    }
    Connections {
        target: root.model
        function onDialogChanged() { if (root.model.dialogOpen) dialog.open(); else dialog.close() }
        function onChoiceChanged() { if (root.model.choiceRows.length > 0) choiceSheet.open(); else choiceSheet.close() }
        function onEditorChanged() { if (root.model.editor !== null) editSheet.open() }
        function onInfoSheetChanged() { if (root.model.infoSheet.id !== undefined) infoSheet.open(); else infoSheet.close() }
    }
}
