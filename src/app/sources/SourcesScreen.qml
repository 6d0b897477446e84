pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Sources

// "/settings/sources": the profile's source cards under the "Sources"
// heading (sync all, add), and the source management rows. Up and Down walk
// the page; Enter on a card opens its menu; Escape goes back.
Page {
    id: page
    // The router's entry: a map of the route's fields (RouterModel), so a var.
    property var entry: ({})
    property RouterModel router
    readonly property AppContent app: StartupGate.content as AppContent
    property SourcesPageModel model: SourcesPageModel {
        content: page.app
        sourceAction: page.entry.query && page.entry.query.sourceAction !== undefined ? page.entry.query.sourceAction : ""
    }
    // The edit sheet (screenshots open it).
    readonly property alias editSheet: editSheet
    focus: true
    background: Rectangle { color: Theme.scaffoldBackground }

    function moveFocus(forward: bool) {
        const current = page.Window.activeFocusItem
        if (!current) return
        const next = current.nextItemInFocusChain(forward)
        if (next) {
            next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
            page.ensureVisible(next)
        }
    }
    function ensureVisible(item: Item) {
        const top = item.mapToItem(content, 0, 0).y
        const bottom = top + item.height
        if (top < scroller.contentY) scroller.contentY = Math.max(0, top - 16)
        else if (bottom > scroller.contentY + scroller.height)
            scroller.contentY = Math.min(scroller.contentHeight - scroller.height, bottom - scroller.height + 16)
    }

    header: OmbrixAppBar {
        title: AppLocalizations.settingsSourcesTitle
        canGoBack: page.router !== null && page.router.canPop
        onBackRequested: page.router.pop()
    }

    FocusScope {
        anchors.fill: parent
        focus: true
        Keys.onUpPressed: page.moveFocus(false)
        Keys.onDownPressed: page.moveFocus(true)
        Keys.onEscapePressed: if (page.router && page.router.canPop) page.router.pop()
        Keys.onBackPressed: if (page.router && page.router.canPop) page.router.pop()

        Flickable {
            id: scroller
            anchors.fill: parent
            contentHeight: content.implicitHeight + 24
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: content
                width: Math.min(scroller.width, 840)
                x: (scroller.width - width) / 2
                spacing: 0

                SettingsSection {
                    id: sourcesSection
                    objectName: "sourcesSection"
                    width: parent.width
                    compactTop: true
                    title: AppLocalizations.sources
                    trailing: Row {
                        spacing: 8
                        OmbrixOutlinedButton {
                            objectName: "syncAllPill"
                            visible: page.model.showSyncAll
                            enabled: !page.model.syncAllRunning
                            busy: page.model.syncAllRunning
                            glyph: page.width < 520 && !page.model.syncAllRunning ? Glyphs.refreshCw : ""
                            text: page.model.syncAllRunning ? page.model.syncAllProgress
                                : page.width >= 520 ? AppLocalizations.syncAllSources : ""
                            ToolTip.text: AppLocalizations.syncAllSources
                            ToolTip.visible: hovered
                            onClicked: page.model.syncAll()
                        }
                        OmbrixOutlinedButton {
                            objectName: "addSourcePill"
                            text: "+ " + AppLocalizations.add
                            onClicked: page.model.addSource()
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
                                visible: page.model.view === SourcesPageModel.Loading
                                width: parent.width
                                compact: true
                                title: AppLocalizations.loading
                                subtitle: AppLocalizations.sources
                            }
                            ErrorState {
                                visible: page.model.view === SourcesPageModel.Error
                                width: parent.width
                                message: page.model.errorText
                                hasRetry: true
                                onRetry: page.model.retryLoad()
                            }
                            Column {
                                objectName: "sourcesEmpty"
                                visible: page.model.view === SourcesPageModel.Empty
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
                                model: page.model.cards
                                delegate: SourceCard {
                                    required property string sourceId
                                    required property int index
                                    objectName: "sourceCardItem-" + sourceId
                                    width: stateColumn.width
                                    focus: index === 0
                                    onActionChosen: (action) => page.model.runCardAction(sourceId, action)
                                    onInfoToggled: page.model.toggleInfo(sourceId)
                                    onSwipeRemoved: page.model.swipeRemove(sourceId)
                                    onRetryRequested: page.model.retryServerSync(sourceId)
                                }
                            }
                        }
                    }
                }

                SettingsSection {
                    objectName: "sourceOptionsSection"
                    width: parent.width
                    title: AppLocalizations.settingsSourceOptions
                    grouped: true
                    SourcePriorityNavRow {
                        width: parent.width
                        content: page.app
                        shownAsTarget: page.entry.query !== undefined && page.entry.query.setting === "source-priority"
                    }
                    SettingsNavRow {
                        objectName: "source-refresh"
                        title: AppLocalizations.refreshScheduleTitle
                        trailing: SettingsChevron {}
                        onTapped: page.model.chooseSourceAction("refresh-schedule")
                    }
                    SettingsNavRow {
                        objectName: "source-diagnostic"
                        title: AppLocalizations.settingsDiagnostics
                        trailing: SettingsChevron {}
                        onTapped: page.model.chooseSourceAction("diagnostic")
                    }
                    SettingsNavRow {
                        objectName: "source-epg"
                        title: AppLocalizations.settingsGuideSetup
                        trailing: SettingsChevron {}
                        onTapped: page.model.chooseSourceAction("edit-epg")
                    }
                }
            }
        }
    }

    OmbrixAlertDialog {
        id: dialog
        objectName: "sourcesDialog"
        title: page.model.dialogTitle
        text: page.model.dialogMessage
        onRejected: page.model.answerDialog(false)
        onClosed: if (page.model.dialogOpen) page.model.answerDialog(false)
        actions: [
            OmbrixTextButton {
                objectName: "sourcesDialogCancel"
                text: AppLocalizations.cancel
                onClicked: page.model.answerDialog(false)
            },
            OmbrixFilledButton {
                objectName: "sourcesDialogConfirm"
                text: page.model.dialogConfirm
                look: page.model.dialogDestructive ? KitStyle.dangerButton : KitStyle.filledButton
                onClicked: page.model.answerDialog(true)
            }
        ]
    }

    OmbrixBottomSheet {
        id: choiceSheet
        objectName: "sourceChoiceSheet"
        scrollControlled: true
        showDragHandle: true
        onClosed: if (page.model.choiceRows.length > 0) page.model.choose("")
        onOpened: Qt.callLater(() => { if (choices.count > 0) choices.itemAt(0).forceActiveFocus(Qt.TabFocusReason) })
        SettingsSection {
            width: choiceSheet.width
            compactTop: true
            title: AppLocalizations.settingsSourceSelection
            Repeater {
                id: choices
                model: page.model.choiceRows
                delegate: SettingsNavRow {
                    // An {id, name} map, so a var.
                    required property var modelData
                    objectName: "sourceChoice-" + modelData.id
                    title: modelData.name
                    trailing: SettingsChevron {}
                    onTapped: page.model.choose(modelData.id)
                    KeyNavigation.down: nextItemInFocusChain(true)
                }
            }
        }
    }

    EditSourceSheet {
        id: editSheet
        model: page.model.editor
    }

    // The model asks; the popups follow.
    Component.onCompleted: {
        if (page.model.editor !== null) editSheet.open()
        if (page.model.dialogOpen) dialog.open()
    }
    Connections {
        target: page.model
        function onDialogChanged() { if (page.model.dialogOpen) dialog.open(); else dialog.close() }
        function onChoiceChanged() { if (page.model.choiceRows.length > 0) choiceSheet.open(); else choiceSheet.close() }
        function onEditorChanged() { if (page.model.editor !== null) editSheet.open() }
    }
}
