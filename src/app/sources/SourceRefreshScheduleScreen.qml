pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Sources

// "/settings/sources/:sourceId/refresh-schedule": the source's automatic
// refresh, its frequency per content type and the background sync switch.
Page {
    id: page
    // The router's entry: a map of the route's fields (RouterModel), so a var.
    property var entry: ({})
    property RouterModel router
    readonly property AppContent app: StartupGate.content as AppContent
    property SourceRefreshScheduleModel model: SourceRefreshScheduleModel {
        content: page.app
        sourceId: page.entry.params && page.entry.params.sourceId !== undefined ? page.entry.params.sourceId : ""
    }
    focus: true
    background: Rectangle { color: Theme.scaffoldBackground }

    function moveFocus(forward: bool) {
        const current = page.Window.activeFocusItem
        if (!current) return
        const next = current.nextItemInFocusChain(forward)
        if (next) next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
    }

    header: OmbrixAppBar {
        title: AppLocalizations.refreshScheduleTitle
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

        OmbrixCircularProgress {
            anchors.centerIn: parent
            visible: page.model.view === SourceRefreshScheduleModel.Loading
        }
        Text {
            objectName: "refreshLoadError"
            anchors.centerIn: parent
            visible: page.model.view === SourceRefreshScheduleModel.Error
            text: AppLocalizations.failedToLoadSources
            textFormat: Text.PlainText
            font: Theme.bodyLarge.font
            color: Theme.mutedText
        }

        Flickable {
            anchors.fill: parent
            visible: page.model.view === SourceRefreshScheduleModel.Content
            contentHeight: column.implicitHeight + 24
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: column
                width: Math.min(parent.width, 720)
                x: (parent.width - width) / 2

                SettingsSection {
                    width: parent.width
                    compactTop: true
                    grouped: true
                    SettingsToggleRow {
                        objectName: "refresh-schedule-toggle"
                        title: AppLocalizations.autoSyncToggleTitle
                        subtitle: AppLocalizations.refreshScheduleExplanation
                        value: page.model.scheduleOn
                        enabled: !page.model.busy
                        Component.onCompleted: control.forceActiveFocus()
                        onToggled: (value) => page.model.setEnabled(value)
                    }
                }
                SettingsSection {
                    width: parent.width
                    visible: page.model.scheduleOn
                    title: AppLocalizations.refreshFrequencySection
                    grouped: true
                    Repeater {
                        model: page.model.rows
                        delegate: SettingsNavRow {
                            id: frequencyRow
                            // A frequency row map, so a var.
                            required property var modelData
                            objectName: "refresh-schedule-" + modelData.kind
                            title: modelData.label
                            subtitle: modelData.subtitle
                            enabled: !page.model.busy
                            trailing: Row {
                                spacing: 4
                                OmbrixCircularProgress {
                                    visible: frequencyRow.modelData.busy
                                    implicitWidth: 20
                                    implicitHeight: 20
                                    strokeWidth: 2
                                }
                                Text {
                                    objectName: "refreshValue-" + frequencyRow.modelData.kind
                                    visible: !frequencyRow.modelData.busy
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: frequencyRow.modelData.value
                                    textFormat: Text.PlainText
                                    font: Theme.bodyMedium.font
                                    color: Theme.mutedText
                                }
                                SettingsChevron { visible: !frequencyRow.modelData.busy }
                            }
                            onTapped: page.model.changeFrequency(modelData.kind)
                        }
                    }
                }
                SettingsSection {
                    width: parent.width
                    visible: page.model.scheduleOn
                    grouped: true
                    SettingsToggleRow {
                        objectName: "background-sync-toggle"
                        title: AppLocalizations.backgroundSyncTitle
                        subtitle: AppLocalizations.backgroundSyncTvSubtitle
                        value: page.model.backgroundSync
                        enabled: !page.model.saving
                        onToggled: (value) => page.model.setBackgroundSync(value)
                    }
                }
            }
        }
    }

    OmbrixActionMenu {
        id: frequencyMenu
        objectName: "refreshFrequencyMenu"
        onClosed: page.model.dismissFrequency()
        OmbrixActionHeader { title: AppLocalizations.refreshChooseFrequency }
        OmbrixActionGroup {
            Repeater {
                model: page.model.choiceRows
                delegate: OmbrixActionRow {
                    // A {days, label, checked} map, so a var.
                    required property var modelData
                    objectName: "refreshChoice-" + modelData.days
                    title: modelData.label
                    selected: modelData.checked
                    showCheckWhenSelected: true
                    onActivated: page.model.pickFrequency(modelData.days)
                }
            }
        }
    }

    OmbrixAlertDialog {
        id: customDialog
        objectName: "refreshCustomDialog"
        title: AppLocalizations.refreshCustomFrequency
        onRejected: page.model.cancelCustom()
        onOpened: Qt.callLater(() => daysField.input.forceActiveFocus())
        TvTextField {
            id: daysField
            objectName: "refreshDaysField"
            width: parent ? parent.width : 280
            label: AppLocalizations.refreshDaysLabel
            helperText: AppLocalizations.refreshDaysRange
            errorText: page.model.customError
            keyboardType: "number"
            inputMethodHints: Qt.ImhDigitsOnly
            onSubmitted: page.model.saveCustom(daysField.text)
        }
        actions: [
            OmbrixTextButton {
                text: AppLocalizations.cancel
                onClicked: page.model.cancelCustom()
            },
            OmbrixFilledButton {
                objectName: "refreshCustomSave"
                text: AppLocalizations.save
                onClicked: page.model.saveCustom(daysField.text)
            }
        ]
    }

    Connections {
        target: page.model
        function onDialogChanged() {
            if (page.model.choiceRows.length > 0) frequencyMenu.open(); else frequencyMenu.close()
            if (page.model.customOpen) {
                if (!customDialog.visible) { daysField.setText(page.model.customPrefill); customDialog.open() }
            } else customDialog.close()
        }
    }
}
