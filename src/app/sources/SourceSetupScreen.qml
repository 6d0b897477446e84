pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Devices
import Ombrix.Sources

// "/settings/add-source": a new source, an existing one of the account, or
// remote configuration by pairing code.
Page {
    id: page
    // The router's entry: a map of the route's fields (RouterModel), so a var.
    property var entry: ({})
    property RouterModel router
    readonly property AppContent app: StartupGate.content as AppContent
    property SourceSetupScreenModel model: SourceSetupScreenModel { content: page.app }
    background: Rectangle { color: Theme.scaffoldBackground }

    header: OmbrixAppBar {
        title: AppLocalizations.addSourceTitle
        canGoBack: page.router !== null && page.router.canPop
        onBackRequested: page.router.pop()
    }

    component ModeCard: AbstractButton {
        id: card
        property string glyph
        property string title
        property string description
        property bool selected: false
        signal chosen()
        Layout.fillWidth: true
        focusPolicy: Qt.StrongFocus
        leftPadding: 24
        rightPadding: 24
        topPadding: 16
        bottomPadding: 16
        Accessible.role: Accessible.RadioButton
        Accessible.name: card.title
        Accessible.checked: card.selected
        onClicked: card.chosen()
        Keys.onReturnPressed: card.clicked()
        Keys.onEnterPressed: card.clicked()
        // The remote's select key chooses the card too.
        Keys.onPressed: (event) => {
            if (FocusToolkit.logicalKey(event.key) !== "Select") return
            event.accepted = true
            if (!event.isAutoRepeat) card.clicked()
        }
        background: Rectangle {
            radius: 16
            color: card.selected ? KitStyle.withAlpha(Theme.primary, 0.12) : Theme.surface
            border.width: card.selected ? 2 : 1.5
            border.color: card.selected ? Theme.primary
                          : (card.activeFocus ? KitStyle.withAlpha(Theme.primary, 0.6) : Theme.outline)
            Behavior on color { ColorAnimation { duration: 120 } }
        }
        contentItem: RowLayout {
            spacing: 16
            OmbrixIcon {
                glyph: card.glyph
                size: 26
                color: card.selected ? Theme.primary : Theme.text
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    Layout.fillWidth: true
                    text: card.title
                    textFormat: Text.PlainText
                    font.pixelSize: 16
                    font.weight: card.selected ? Font.Bold : Font.Medium
                    color: Theme.text
                }
                Label {
                    Layout.fillWidth: true
                    text: card.description
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 13
                    lineHeight: 1.3
                    color: Theme.mutedText
                }
            }
            OmbrixIcon {
                visible: card.selected
                glyph: Glyphs.circleCheck
                size: 22
                color: Theme.primary
            }
        }
    }

    Flickable {
        id: flick
        objectName: "sourceSetupScroll"
        anchors.fill: parent
        contentHeight: column.height + 48
        clip: true
        // An item kept in view while the layout settles under it (a message
        // that came back from a submission, placed over several layout
        // passes); scrolling by hand ends it.
        property Item keptInView: null
        onMovementStarted: flick.keptInView = null
        onContentHeightChanged: {
            if (flick.keptInView !== null && flick.keptInView.visible)
                flick.ensureVisible(flick.keptInView)
        }
        function ensureVisible(item: Item) {
            const y = item.mapToItem(flick.contentItem, 0, 0).y
            if (y < flick.contentY) flick.contentY = Math.max(0, y - 24)
            else if (y + item.height > flick.contentY + flick.height)
                flick.contentY = y + item.height - flick.height + 24
        }

        ColumnLayout {
            id: column
            width: Math.min(flick.width - 48, 440)
            x: (flick.width - width) / 2
            y: 24
            spacing: 8

            ModeCard {
                id: createCard
                objectName: "modeCard-create"
                selected: page.model.mode === SourceSetupScreenModel.Create
                onChosen: page.model.mode = SourceSetupScreenModel.Create
                onActiveFocusChanged: if (createCard.activeFocus) flick.ensureVisible(createCard)
                glyph: Glyphs.plus
                title: AppLocalizations.newSourceTab
                description: AppLocalizations.newSourceDesc
                focus: true
            }
            ModeCard {
                id: existingCard
                objectName: "modeCard-existing"
                selected: page.model.mode === SourceSetupScreenModel.Existing
                onChosen: page.model.mode = SourceSetupScreenModel.Existing
                onActiveFocusChanged: if (existingCard.activeFocus) flick.ensureVisible(existingCard)
                glyph: Glyphs.link
                title: AppLocalizations.existingSource
                description: AppLocalizations.existingSourceDesc
            }
            ModeCard {
                id: remoteCard
                objectName: "modeCard-remote"
                selected: page.model.mode === SourceSetupScreenModel.Remote
                onChosen: page.model.mode = SourceSetupScreenModel.Remote
                onActiveFocusChanged: if (remoteCard.activeFocus) flick.ensureVisible(remoteCard)
                glyph: Glyphs.tv
                title: AppLocalizations.remoteConfiguration
                description: AppLocalizations.remoteConfigurationDesc
            }
            Item { implicitHeight: 16 }

            // New: the form, once the profile is known.
            OmbrixCircularProgress {
                visible: page.model.mode === SourceSetupScreenModel.Create && page.model.createForm === null
                Layout.alignment: Qt.AlignHCenter
            }
            Repeater {
                model: page.model.createForm !== null ? [page.model.createForm] : []
                delegate: SourceSetupForm {
                    id: formView
                    required property SourceSetupFormModel modelData
                    Layout.fillWidth: true
                    setup: formView.modelData
                    onRevealRequested: (item) => {
                        flick.keptInView = item
                        flick.ensureVisible(item)
                    }
                }
            }

            // Existing: the account's sources not linked to this profile.
            ColumnLayout {
                objectName: "existingPicker"
                visible: page.model.mode === SourceSetupScreenModel.Existing
                Layout.fillWidth: true
                spacing: 4
                OmbrixCircularProgress {
                    visible: page.model.pickerView === SourceSetupScreenModel.Loading
                    Layout.alignment: Qt.AlignHCenter
                    Layout.margins: 24
                }
                Label {
                    visible: page.model.pickerView === SourceSetupScreenModel.Error
                    Layout.fillWidth: true
                    text: page.model.pickerError
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Theme.error
                }
                Label {
                    objectName: "noUnlinkedSources"
                    visible: page.model.pickerView === SourceSetupScreenModel.Empty
                    Layout.fillWidth: true
                    Layout.topMargin: 24
                    Layout.bottomMargin: 24
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: AppLocalizations.noUnlinkedSources
                    textFormat: Text.PlainText
                    color: Theme.mutedText
                }
                Repeater {
                    model: page.model.pickerView === SourceSetupScreenModel.List ? page.model.pickerRows : []
                    delegate: ItemDelegate {
                        id: row
                        // An {id, name, xtream} map, so a var.
                        required property var modelData
                        objectName: "unlinkedSource-" + row.modelData.id
                        Layout.fillWidth: true
                        focusPolicy: Qt.StrongFocus
                        onClicked: if (!page.model.linking) page.model.link(row.modelData.id)
                        Keys.onReturnPressed: row.clicked()
                        background: Rectangle {
                            radius: 8
                            color: row.activeFocus ? KitStyle.withAlpha(Theme.primary, 0.12) : "transparent"
                            border.width: row.activeFocus ? 2 : 0
                            border.color: Theme.primary
                        }
                        contentItem: RowLayout {
                            spacing: 12
                            OmbrixIcon {
                                glyph: row.modelData.xtream ? Glyphs.tv : Glyphs.link
                                size: 22
                                color: Theme.primary
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 0
                                Label {
                                    Layout.fillWidth: true
                                    text: row.modelData.name
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    color: Theme.text
                                }
                                Label {
                                    text: row.modelData.xtream ? "Xtream" : "M3U"
                                    textFormat: Text.PlainText
                                    font.pixelSize: 12
                                    color: Theme.mutedText
                                }
                            }
                            OmbrixCircularProgress {
                                visible: page.model.linking
                                implicitWidth: 20
                                implicitHeight: 20
                                strokeWidth: 2
                            }
                            OmbrixIcon {
                                visible: !page.model.linking
                                glyph: Glyphs.plus
                                size: 20
                                color: Theme.text
                            }
                        }
                    }
                }
            }

            // Remote configuration: a pairing code.
            ColumnLayout {
                id: remotePanel
                readonly property PairingScreenModel remote: page.model.remote
                objectName: "remotePanel"
                visible: remotePanel.remote !== null
                Layout.fillWidth: true
                spacing: 16
                LoadingState {
                    visible: remotePanel.remote !== null && remotePanel.remote.view === PairingScreenModel.View.loading
                    Layout.fillWidth: true
                    Layout.topMargin: 48
                    Layout.bottomMargin: 48
                    compact: true
                    glyph: Glyphs.tv
                    title: AppLocalizations.loading
                    subtitle: AppLocalizations.pairingGenerating
                }
                ColumnLayout {
                    readonly property bool failed: remotePanel.remote !== null
                                                   && remotePanel.remote.view === PairingScreenModel.View.error
                    visible: remotePanel.remote !== null
                             && (remotePanel.remote.view === PairingScreenModel.View.error || remotePanel.remote.view === PairingScreenModel.View.expired)
                    Layout.fillWidth: true
                    spacing: 12
                    OmbrixIcon {
                        Layout.alignment: Qt.AlignHCenter
                        glyph: parent.failed ? Glyphs.circleAlert : Glyphs.refreshCw
                        size: 48
                        color: parent.failed ? Theme.error : Theme.text
                    }
                    Label {
                        objectName: "remoteRenewText"
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: parent.failed ? remotePanel.remote.errorText : AppLocalizations.pairingCodeExpired
                        textFormat: Text.PlainText
                        color: Theme.text
                    }
                    OmbrixFilledButton {
                        id: renewButton
                        objectName: "remoteRenewButton"
                        Layout.alignment: Qt.AlignHCenter
                        focusPolicy: FocusToolkit.tv || !enabled ? Qt.NoFocus : Qt.StrongFocus
                        text: parent.failed ? AppLocalizations.retry : AppLocalizations.pairingGetNewCode
                        onClicked: remotePanel.remote.generateCode()
                        // TV: the remote's focus stop, with the same action.
                        TvFocusable {
                            objectName: "remoteRenewFocus"
                            anchors.fill: parent
                            z: 1
                            visible: FocusToolkit.tv
                            enabled: FocusToolkit.tv
                            borderRadius: 8
                            onSelect: renewButton.clicked()
                        }
                    }
                }
                ColumnLayout {
                    visible: remotePanel.remote !== null && remotePanel.remote.view === PairingScreenModel.View.code
                    Layout.fillWidth: true
                    spacing: 16
                    Label {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: AppLocalizations.pairingTitle
                        textFormat: Text.PlainText
                        font.bold: true
                        color: Theme.text
                    }
                    Label {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: AppLocalizations.pairingInstructions
                        textFormat: Text.PlainText
                        color: Theme.mutedText
                    }
                    Rectangle {
                        Layout.alignment: Qt.AlignHCenter
                        implicitWidth: codeText.implicitWidth + 64
                        implicitHeight: codeText.implicitHeight + 32
                        radius: 16
                        color: Theme.surface
                        border.color: Theme.outline
                        border.width: 1
                        Label {
                            id: codeText
                            objectName: "remoteCodeText"
                            anchors.centerIn: parent
                            text: remotePanel.remote !== null ? remotePanel.remote.code : ""
                            textFormat: Text.PlainText
                            font.pixelSize: 32
                            font.bold: true
                            font.letterSpacing: 6
                            color: Theme.text
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        OmbrixCircularProgress { implicitWidth: 16; implicitHeight: 16; strokeWidth: 2 }
                        Label {
                            Layout.fillWidth: true
                            text: AppLocalizations.pairingWaiting
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: Theme.mutedText
                        }
                    }
                    OmbrixOutlinedButton {
                        id: copyButton
                        objectName: "remoteCopyButton"
                        Layout.alignment: Qt.AlignHCenter
                        focusPolicy: FocusToolkit.tv || !enabled ? Qt.NoFocus : Qt.StrongFocus
                        glyph: Glyphs.copy
                        text: AppLocalizations.copyCode
                        onClicked: remotePanel.remote.copyCode()
                        TvFocusable {
                            objectName: "remoteCopyFocus"
                            anchors.fill: parent
                            z: 1
                            visible: FocusToolkit.tv
                            enabled: FocusToolkit.tv
                            borderRadius: 8
                            onSelect: copyButton.clicked()
                        }
                    }
                }
            }
        }
    }
}
