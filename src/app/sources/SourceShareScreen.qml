pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Sources

// "/settings/sources/:sourceId/share": lend one source to another account
// for a chosen time by the code that account shows, and end current shares.
// Tab and the arrow keys walk the pills, the code field, the send button
// and the list; Left and Right move between the pills; Enter sends from the
// field or the button; Escape goes back.
Page {
    id: page
    // The router's entry: a map of the route's fields (RouterModel), so a var.
    property var entry: ({})
    property RouterModel router
    readonly property AppContent app: StartupGate.content as AppContent
    property SourceShareScreenModel model: SourceShareScreenModel {
        content: page.app
        sourceId: page.entry.args && page.entry.args.sourceId !== undefined ? page.entry.args.sourceId : ""
    }
    focus: true
    background: Rectangle { color: Theme.scaffoldBackground }

    function moveFocus(forward: bool) {
        const current = page.Window.activeFocusItem
        if (!current) return
        const next = current.nextItemInFocusChain(forward)
        if (next) next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
    }
    function goBack() {
        if (page.router && page.router.canPop) page.router.pop()
    }

    Connections {
        target: page.model
        function onReleaseFocusRequested() { body.forceActiveFocus() }
    }

    header: OmbrixAppBar {
        title: AppLocalizations.sourceShareScreenTitle
        titleObjectName: "sourceShareTitle"
        canGoBack: page.router !== null && page.router.canPop
        onBackRequested: page.router.pop()
    }

    FocusScope {
        id: body
        anchors.fill: parent
        focus: true
        Keys.onUpPressed: page.moveFocus(false)
        Keys.onDownPressed: page.moveFocus(true)
        Keys.onEscapePressed: page.goBack()
        Keys.onBackPressed: page.goBack()

        Flickable {
            id: scroller
            anchors.fill: parent
            clip: true
            contentWidth: width
            contentHeight: column.implicitHeight + 48
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: column
                x: (scroller.width - width) / 2
                y: 16
                width: Math.min(560, scroller.width - 32)
                spacing: 12

                Label {
                    Layout.fillWidth: true
                    text: AppLocalizations.sourceShareExplanation
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Theme.bodyMedium.font
                    color: Theme.mutedText
                }
                Label {
                    objectName: "sourceShareSourceName"
                    Layout.fillWidth: true
                    visible: text.length > 0
                    text: page.model.sourceName
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: Theme.headlineSmall.font
                    color: Theme.text
                }
                Label {
                    Layout.topMargin: 8
                    text: AppLocalizations.sourceShareDuration
                    textFormat: Text.PlainText
                    font: Theme.titleSmall.font
                    color: Theme.text
                    Accessible.role: Accessible.Heading
                }
                Flow {
                    id: pills
                    Layout.fillWidth: true
                    spacing: 8
                    Repeater {
                        id: pillRepeater
                        model: page.model.durations
                        delegate: OmbrixChoicePill {
                            id: pill
                            // An {hours, label} map, so a var.
                            required property var modelData
                            required property int index
                            // What the keyboard focuses: the TV wrapper in TV mode.
                            readonly property Item focusTarget: FocusToolkit.tv ? pillFocus : pill
                            objectName: "sourceSharePill-" + pill.modelData.hours
                            text: pill.modelData.label
                            selected: page.model.selectedHours === pill.modelData.hours
                            enabled: !page.model.sending
                            focusPolicy: FocusToolkit.tv ? Qt.NoFocus : Qt.StrongFocus
                            // TV: the wrapper's focus as a 2-wide frame in the TV
                            // focus colour inside the pill's outline.
                            borderWidth: FocusToolkit.tv && pillFocus.focused ? 2 : 0
                            borderColor: Theme.tvFocusBorderColor
                            onSelectionRequested: page.model.selectDuration(pill.modelData.hours)
                            Keys.onLeftPressed: {
                                const other = pillRepeater.itemAt(pill.index - 1) as OmbrixChoicePill
                                if (other) other.focusTarget.forceActiveFocus(Qt.BacktabFocusReason)
                            }
                            Keys.onRightPressed: {
                                const other = pillRepeater.itemAt(pill.index + 1) as OmbrixChoicePill
                                if (other) other.focusTarget.forceActiveFocus(Qt.TabFocusReason)
                            }

                            // TV: the remote's focus stop; select chooses the
                            // duration, and the 24-hour pill takes the first focus.
                            TvFocusable {
                                id: pillFocus
                                objectName: "sourceSharePillFocus-" + pill.modelData.hours
                                anchors.fill: parent
                                z: 1
                                visible: FocusToolkit.tv
                                enabled: FocusToolkit.tv
                                defaultDecoration: false
                                borderRadius: height / 2
                                autofocus: FocusToolkit.tv && pill.modelData.hours === 24
                                onSelect: if (!page.model.sending) page.model.selectDuration(pill.modelData.hours)
                            }
                        }
                    }
                }
                TvTextField {
                    id: codeField
                    objectName: "sourceShareCode"
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    label: AppLocalizations.sourceShareCode
                    hint: "OMB-XXXX"
                    capitalization: "characters"
                    inputMethodHints: Qt.ImhUppercaseOnly | Qt.ImhNoPredictiveText
                    enabled: !page.model.sending
                    text: page.model.code
                    onChanged: (value) => page.model.code = value
                    onSubmitted: page.model.send()
                }
                Label {
                    Layout.fillWidth: true
                    text: AppLocalizations.sourceShareCodeHelp
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Theme.bodySmall.font
                    color: Theme.mutedText
                }
                Label {
                    objectName: "sourceShareError"
                    Layout.fillWidth: true
                    visible: text.length > 0
                    text: page.model.errorText
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Theme.bodyMedium.font
                    color: Theme.danger
                }
                OmbrixFilledButton {
                    objectName: "sourceShareSend"
                    Layout.fillWidth: true
                    text: page.model.sending ? "" : AppLocalizations.sourceShareSend
                    busy: page.model.sending
                    enabled: page.model.canSend
                    onClicked: page.model.send()
                }
                Label {
                    Layout.topMargin: 16
                    text: AppLocalizations.sourceShareActive
                    textFormat: Text.PlainText
                    font: Theme.titleSmall.font
                    color: Theme.text
                    Accessible.role: Accessible.Heading
                }
                OmbrixCircularProgress {
                    Layout.alignment: Qt.AlignHCenter
                    visible: page.model.sharesState === SourceShareScreenModel.Loading
                }
                OmbrixTextButton {
                    objectName: "sourceShareListError"
                    visible: page.model.sharesState === SourceShareScreenModel.Error
                    text: page.model.sharesErrorText
                    onClicked: page.model.reloadShares()
                }
                Label {
                    objectName: "sourceShareEmpty"
                    visible: page.model.sharesState === SourceShareScreenModel.Empty
                    text: AppLocalizations.sourceShareEmpty
                    textFormat: Text.PlainText
                    font: Theme.bodyMedium.font
                    color: Theme.mutedText
                }
                Repeater {
                    model: page.model.sharesState === SourceShareScreenModel.List ? page.model.shares : []
                    delegate: RowLayout {
                        id: shareRow
                        // An {id, email, until} map, so a var.
                        required property var modelData
                        required property int index
                        objectName: "sourceShareRow-" + shareRow.index
                        Layout.fillWidth: true
                        spacing: 12
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                objectName: "sourceShareEmail-" + shareRow.index
                                Layout.fillWidth: true
                                text: shareRow.modelData.email
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font: Theme.titleSmall.font
                                color: Theme.text
                            }
                            Label {
                                objectName: "sourceShareUntil-" + shareRow.index
                                Layout.fillWidth: true
                                text: shareRow.modelData.until
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font: Theme.bodySmall.font
                                color: Theme.mutedText
                            }
                        }
                        OmbrixTextButton {
                            objectName: "sourceShareStop-" + shareRow.index
                            text: AppLocalizations.sourceShareStop
                            foreground: Theme.danger
                            onClicked: {
                                stopDialog.shareId = shareRow.modelData.id
                                stopDialog.text = page.model.stopQuestion(shareRow.modelData.id)
                                stopDialog.open()
                            }
                        }
                    }
                }
            }
        }
    }

    OmbrixAlertDialog {
        id: stopDialog
        objectName: "sourceShareStopDialog"
        property string shareId
        title: AppLocalizations.sourceShareStop
        actions: [
            OmbrixTextButton {
                objectName: "sourceShareStopCancel"
                text: AppLocalizations.cancel
                onClicked: stopDialog.reject()
            },
            OmbrixFilledButton {
                objectName: "sourceShareStopConfirm"
                destructive: true
                text: AppLocalizations.sourceShareStop
                onClicked: stopDialog.accept()
            }
        ]
        onAccepted: page.model.stop(stopDialog.shareId)
    }
}
