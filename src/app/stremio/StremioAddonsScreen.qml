pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Stremio

// "/settings/stremio-addons": the install field over the installed add-ons
// of the profile. With a pointer the rows are dragged into order (or moved
// with Alt+Up / Alt+Down); on TV each card has its up and down buttons.
// Escape and Back leave.
Page {
    id: page
    // The router's entry: a map of the route's fields (RouterModel), so a var.
    property var entry: ({})
    property RouterModel router
    readonly property AppContent app: StartupGate.content as AppContent
    property StremioAddonsScreenModel model: StremioAddonsScreenModel {
        content: page.app
    }
    readonly property bool tv: FocusToolkit.tv
    // The row the remove dialog asks about.
    property int pendingRemove: -1
    focus: true
    background: Rectangle { color: Theme.scaffoldBackground }

    Keys.onEscapePressed: page.model.leave()
    Keys.onBackPressed: page.model.leave()
    Component.onCompleted: Qt.callLater(() => bar.forceActiveFocus(Qt.TabFocusReason))

    header: OmbrixAppBar {
        id: bar
        title: AppLocalizations.stremioAddons
        canGoBack: true
        onBackRequested: page.model.leave()
    }

    OmbrixCircularProgress {
        anchors.centerIn: parent
        visible: page.model.state === StremioAddonsView.ListState.loading
    }
    Text {
        anchors.centerIn: parent
        visible: page.model.state === StremioAddonsView.ListState.failed
        text: AppLocalizations.stremioAddonLoadError
        textFormat: Text.PlainText
        color: Theme.mutedText
    }

    Flickable {
        id: scroller
        objectName: "stremioAddonsPage"
        anchors.fill: parent
        visible: page.model.state === StremioAddonsView.ListState.ready
        contentWidth: width
        contentHeight: body.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: body
            x: 16
            y: 16
            width: scroller.width - 32
            spacing: 12

            Text {
                text: AppLocalizations.stremioInstallAddon
                textFormat: Text.PlainText
                font: Theme.titleMedium.font
                color: Theme.text
            }
            Text {
                Layout.fillWidth: true
                text: AppLocalizations.stremioInstallAddonHelp
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.bodySmall.font
                color: Theme.mutedText
            }
            GridLayout {
                Layout.fillWidth: true
                columns: body.width >= 568 ? 2 : 1
                columnSpacing: 12
                rowSpacing: 8
                TvTextField {
                    id: urlField
                    objectName: "stremioAddonUrl"
                    Layout.fillWidth: true
                    label: AppLocalizations.stremioAddonUrl
                    hint: "https://.../manifest.json"
                    keyboardType: "url"
                    textInputAction: "done"
                    text: page.model.url
                    onChanged: (text) => page.model.url = text
                    onSubmitted: page.model.install()
                }
                OmbrixFilledButton {
                    id: installButton
                    objectName: "stremioAddonInstall"
                    Layout.fillWidth: body.width < 568
                    text: page.model.installing ? "" : AppLocalizations.install
                    enabled: page.model.canInstall
                    activeFocusOnTab: page.model.canInstall
                    onClicked: page.model.install()
                    OmbrixCircularProgress {
                        anchors.centerIn: parent
                        width: 18
                        height: 18
                        visible: page.model.installing
                        Accessible.name: AppLocalizations.loading
                    }
                }
            }
            Text {
                Layout.topMargin: 8
                text: AppLocalizations.stremioInstalledAddons
                textFormat: Text.PlainText
                font: Theme.titleMedium.font
                color: Theme.text
            }
            Text {
                Layout.fillWidth: true
                Layout.topMargin: 24
                visible: page.model.rows.count === 0
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: AppLocalizations.stremioNoAddons
                textFormat: Text.PlainText
                color: Theme.mutedText
            }

            OmbrixReorderableListView {
                id: list
                objectName: "stremioAddonList"
                Layout.fillWidth: true
                Layout.preferredHeight: list.contentHeight
                interactive: false
                visible: !page.tv && page.model.rows.count > 0
                model: page.tv ? null : page.model.rows
                spacing: 8
                onReordered: (oldIndex, newIndex) => {
                    page.model.move(oldIndex, newIndex)
                    Qt.callLater(() => {
                        list.currentIndex = newIndex
                        if (list.currentItem) list.currentItem.forceActiveFocus(Qt.TabFocusReason)
                    })
                }
                delegate: OmbrixReorderableItem {
                    id: row
                    required property string installationId
                    required property string addonName
                    required property string addonTypes
                    required property bool addonEnabled
                    required property int rowPosition
                    objectName: "stremioAddonRow-" + row.installationId
                    width: ListView.view.width

                    RowLayout {
                        width: parent.width
                        height: 64
                        spacing: 8
                        Text {
                            Layout.leftMargin: 16
                            text: String(row.rowPosition)
                            textFormat: Text.PlainText
                            color: Theme.mutedText
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Text {
                                Layout.fillWidth: true
                                text: row.addonName
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font: Theme.bodyLarge.font
                                color: row.addonEnabled ? Theme.text : Theme.mutedText
                            }
                            Text {
                                Layout.fillWidth: true
                                text: row.addonTypes
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font: Theme.bodySmall.font
                                color: Theme.mutedText
                            }
                        }
                        OmbrixIconButton {
                            objectName: "stremioAddonConfigure"
                            glyph: Glyphs.link
                            label: AppLocalizations.stremioConfigure
                            onClicked: page.model.configure(row.index)
                        }
                        OmbrixSwitch {
                            objectName: "stremioAddonSwitch"
                            checked: row.addonEnabled
                            onChangeRequested: (value) => page.model.toggle(row.index, value)
                        }
                        OmbrixIconButton {
                            objectName: "stremioAddonRemove"
                            focus: true
                            glyph: Glyphs.trash2
                            label: AppLocalizations.remove
                            onClicked: page.askRemove(row.index)
                        }
                    }
                }
            }

            Repeater {
                model: page.tv ? page.model.rows : null
                delegate: TvReorderCard {
                    id: card
                    required property int index
                    required property string installationId
                    required property string addonName
                    required property string addonTypes
                    required property bool addonEnabled
                    required property bool rowCanMoveUp
                    required property bool rowCanMoveDown
                    objectName: "stremioAddonCard-" + card.installationId
                    Layout.fillWidth: true
                    position: card.index
                    title: card.addonName
                    titleStruck: !card.addonEnabled
                    subtitle: card.addonTypes
                    canMoveUp: card.rowCanMoveUp
                    canMoveDown: card.rowCanMoveDown
                    onMoveUpRequested: page.model.moveUp(card.index)
                    onMoveDownRequested: page.model.moveDown(card.index)
                    OmbrixIconButton {
                        glyph: Glyphs.link
                        label: AppLocalizations.stremioConfigure
                        onClicked: page.model.configure(card.index)
                    }
                    OmbrixSwitch {
                        checked: card.addonEnabled
                        onChangeRequested: (value) => page.model.toggle(card.index, value)
                    }
                    OmbrixIconButton {
                        glyph: Glyphs.trash2
                        label: AppLocalizations.remove
                        onClicked: page.askRemove(card.index)
                    }
                }
            }
        }
    }

    function askRemove(row: int) {
        page.pendingRemove = row
        removeDialog.text = page.model.removeConfirmText(row)
        removeDialog.open()
        Qt.callLater(() => removeCancel.forceActiveFocus(Qt.TabFocusReason))
    }

    OmbrixAlertDialog {
        id: removeDialog
        objectName: "stremioRemoveDialog"
        title: AppLocalizations.stremioRemoveAddon
        closePolicy: T.Popup.CloseOnEscape
        onAccepted: page.model.uninstall(page.pendingRemove)
        actions: [
            OmbrixTextButton {
                id: removeCancel
                objectName: "stremioRemoveCancel"
                text: AppLocalizations.cancel
                onClicked: removeDialog.reject()
            },
            OmbrixTextButton {
                objectName: "stremioRemoveConfirm"
                destructive: true
                text: AppLocalizations.remove
                onClicked: removeDialog.accept()
            }
        ]
    }
}
