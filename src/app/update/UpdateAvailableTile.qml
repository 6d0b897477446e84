pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Update

// The card of an available release: title and version, the release notes,
// and the action area by the download's phase (progress, download, open
// folder, retry). The action area takes the keyboard focus itself (its
// button stays out of the focus chain): Enter or Space runs the action.
Rectangle {
    id: tile
    required property UpdateSectionModel model
    readonly property bool reducedMotion: StartupGate.reducedMotion

    implicitHeight: column.implicitHeight + 32
    radius: 12
    color: Theme.card
    border.color: Theme.hairline
    border.width: 1

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 16
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            spacing: 16
            Rectangle {
                Layout.preferredWidth: 36
                Layout.preferredHeight: 36
                radius: 18
                color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.12)
                OmbrixIcon {
                    anchors.centerIn: parent
                    glyph: Glyphs.download
                    size: 18
                    color: Theme.primary
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    objectName: "updateTileTitle"
                    Layout.fillWidth: true
                    text: AppLocalizations.updateAvailableTitle
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 15 * Theme.textScale
                    font.weight: Font.DemiBold
                    color: Theme.text
                }
                Label {
                    objectName: "updateTileVersion"
                    Layout.fillWidth: true
                    text: tile.model.versionText
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 13 * Theme.textScale
                    color: Theme.mutedText
                }
            }
        }

        Rectangle {
            objectName: "updateTileNotes"
            visible: tile.model.notes.length > 0
            Layout.fillWidth: true
            Layout.topMargin: 16
            implicitHeight: notesColumn.implicitHeight + 32
            radius: 8
            color: Theme.surfaceContainerHigh
            ColumnLayout {
                id: notesColumn
                anchors.fill: parent
                anchors.margins: 16
                spacing: 4
                Label {
                    Layout.fillWidth: true
                    text: AppLocalizations.updateReleaseNotes
                    textFormat: Text.PlainText
                    font.pixelSize: 13 * Theme.textScale
                    font.weight: Font.DemiBold
                    color: Theme.text
                }
                Label {
                    Layout.fillWidth: true
                    text: tile.model.notes
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Theme.mutedText
                }
            }
        }

        // The action area: focusable as a whole.
        FocusScope {
            id: area
            objectName: "updateTileAction"
            visible: tile.model.action !== UpdateSectionModel.NoAction
            Layout.fillWidth: true
            Layout.topMargin: 16
            implicitHeight: Math.max(56, actions.implicitHeight)
            activeFocusOnTab: visible
            Accessible.role: Accessible.Button
            Accessible.name: tile.model.action === UpdateSectionModel.Progress ? tile.model.percentText
                             : (tile.model.action === UpdateSectionModel.OpenFolder ? AppLocalizations.updateOpenFolder
                             : (tile.model.action === UpdateSectionModel.Retry ? AppLocalizations.updateRetry
                             : AppLocalizations.updateDownload))

            Keys.onReturnPressed: tile.model.activate(true)
            Keys.onEnterPressed: tile.model.activate(true)
            Keys.onSpacePressed: tile.model.activate(true)
            onActiveFocusChanged: if (area.activeFocus) FocusToolkit.centerFocusedRow(area, tile.reducedMotion)

            Item {
                id: actions
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                implicitHeight: Math.max(progressRow.visible ? progressRow.implicitHeight : 0,
                                         downloadButton.visible ? downloadButton.implicitHeight : 0,
                                         folderButton.visible ? folderButton.implicitHeight : 0,
                                         retryButton.visible ? retryButton.implicitHeight : 0)

                RowLayout {
                    id: progressRow
                    visible: tile.model.action === UpdateSectionModel.Progress
                    anchors.fill: parent
                    spacing: 12
                    OmbrixLinearProgress {
                        objectName: "updateTileProgress"
                        Layout.fillWidth: true
                        determinate: !tile.model.indeterminate
                        value: tile.model.progress
                        valueLabel: tile.model.percentText
                    }
                    Label {
                        objectName: "updateTilePercent"
                        text: tile.model.percentText
                        textFormat: Text.PlainText
                        font.pixelSize: 13 * Theme.textScale
                        font.weight: Font.DemiBold
                        color: Theme.text
                    }
                }
                OmbrixFilledButton {
                    id: downloadButton
                    objectName: "updateTileDownload"
                    visible: tile.model.action === UpdateSectionModel.Download
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    focusPolicy: Qt.NoFocus
                    glyph: Glyphs.download
                    glyphSize: 20
                    spacing: 10
                    text: AppLocalizations.updateDownload
                    onClicked: tile.model.activate(false)
                }
                OmbrixFilledButton {
                    id: folderButton
                    objectName: "updateTileOpenFolder"
                    visible: tile.model.action === UpdateSectionModel.OpenFolder
                    anchors.verticalCenter: parent.verticalCenter
                    focusPolicy: Qt.NoFocus
                    glyph: Glyphs.folderOpen
                    text: AppLocalizations.updateOpenFolder
                    onClicked: tile.model.activate(false)
                }
                OmbrixOutlinedButton {
                    id: retryButton
                    objectName: "updateTileRetry"
                    visible: tile.model.action === UpdateSectionModel.Retry
                    enabled: tile.model.pointerActive
                    anchors.verticalCenter: parent.verticalCenter
                    focusPolicy: Qt.NoFocus
                    glyph: Glyphs.refreshCw
                    text: AppLocalizations.updateRetry
                    onClicked: tile.model.activate(false)
                }
            }

            // The focus border of the area.
            Rectangle {
                anchors.fill: parent
                anchors.margins: -4
                radius: 12
                color: "transparent"
                border.width: 3
                border.color: Theme.primary
                opacity: area.activeFocus ? 1 : 0
                Behavior on opacity {
                    enabled: !tile.reducedMotion
                    NumberAnimation { duration: 100; easing.type: Easing.OutCubic }
                }
            }
        }

        Label {
            objectName: "updateTileFailed"
            visible: tile.model.failed
            Layout.fillWidth: true
            Layout.topMargin: 8
            text: AppLocalizations.updateDownloadFailed
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 13 * Theme.textScale
            color: Theme.danger
        }
    }
}
