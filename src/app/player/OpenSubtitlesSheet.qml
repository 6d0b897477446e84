import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Domain
import Ombrix.Kit

// The subtitle packs sheet over the player: the title and the quota chip,
// the language dropdown and the "Forced" chip, then the search's progress,
// its error with "Retry", the files of the chosen language or "No subtitles
// found". Tab moves through the controls, Enter or Select activates them,
// Escape closes the sheet. It is open while it has a model (an open sheet
// of the player) and tells the model when it closes.
OmbrixBottomSheet {
    id: sheet
    property OpenSubtitlesSheetModel model: null
    required property PlayerInput input
    readonly property bool wanted: sheet.model?.open ?? false

    showDragHandle: true
    scrollControlled: true
    topRadius: 20
    // Opened once its content is there, so that it rises to its full height.
    onWantedChanged: sheet.wanted ? Qt.callLater(sheet.open) : sheet.close()
    Component.onCompleted: if (sheet.wanted) Qt.callLater(sheet.open)
    onOpened: {
        // The window may have grown while the sheet rose: it stays at the bottom.
        sheet.y = Qt.binding(() => sheet.restY)
        // TV: files already listed take the focus, else the dropdown does.
        if (FocusToolkit.tv && results.showingFiles) results.focusFirstFile()
        else language.forceActiveFocus()
        sheet.model?.start()
    }
    onClosed: sheet.model?.close()

    // A layout sets its own implicit height: the frame holds the sheet's.
    Item {
        implicitHeight: sheet.available * 0.75
        ColumnLayout {
            objectName: "openSubtitlesSheet"
            anchors.fill: parent
            spacing: 12

            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                spacing: 10
                OmbrixIcon {
                    glyph: PlayerGlyphs.subtitles
                    size: 22
                    color: Theme.primary
                }
                Text {
                    Layout.fillWidth: true
                    text: AppLocalizations.subtitlePacksTitle
                    textFormat: Text.PlainText
                    color: Theme.text
                    font: Theme.titleLarge.font
                    elide: Text.ElideRight
                }
                // The quota chip.
                Rectangle {
                    objectName: "openSubtitlesQuota"
                    implicitHeight: 28
                    implicitWidth: quota.implicitWidth + 20
                    radius: 14
                    readonly property color tint: (sheet.model?.quotaLow ?? false) ? Theme.warning : Theme.primary
                    color: Qt.rgba(tint.r, tint.g, tint.b, 0.15)
                    RowLayout {
                        id: quota
                        anchors.centerIn: parent
                        spacing: 6
                        OmbrixIcon {
                            glyph: (sheet.model?.connected ?? false) ? PlayerGlyphs.account : PlayerGlyphs.anonymous
                            size: 14
                            color: parent.parent.tint
                        }
                        Text {
                            objectName: "openSubtitlesQuotaText"
                            text: (sheet.model?.quotaText ?? "")
                            textFormat: Text.PlainText
                            color: parent.parent.tint
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                        }
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                spacing: 12
                ComboBox {
                    id: language
                    objectName: "openSubtitlesLanguage"
                    Layout.fillWidth: true
                    model: (sheet.model?.languageNames ?? [])
                    currentIndex: (sheet.model?.languageIndex ?? -1)
                    displayText: currentIndex < 0 ? "" : currentText
                    activeFocusOnTab: true
                    implicitHeight: 44
                    contentItem: Text {
                        leftPadding: 12
                        rightPadding: language.indicator ? language.indicator.width : 0
                        verticalAlignment: Text.AlignVCenter
                        text: language.displayText
                        textFormat: Text.PlainText
                        color: Theme.text
                        font: Theme.bodyMedium.font
                        elide: Text.ElideRight
                    }
                    onActivated: (index) => sheet.model?.selectLanguage(index)
                    background: Rectangle {
                        radius: 10
                        color: Theme.surfaceContainer
                        border.width: language.activeFocus ? 2.5 : 1
                        border.color: language.activeFocus ? Theme.primary : Theme.hairline
                        Behavior on border.width { NumberAnimation { duration: 100 } }
                    }
                    Keys.onEnterPressed: language.popup.open()
                }
                OmbrixChoicePill {
                    objectName: "openSubtitlesForced"
                    text: AppLocalizations.forcedSubtitles
                    selected: (sheet.model?.forcedOnly ?? false)
                    activeFocusOnTab: true
                    onSelectionRequested: sheet.model?.toggleForced()
                }
            }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: Theme.hairline
            }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true

                OmbrixCircularProgress {
                    objectName: "openSubtitlesLoading"
                    anchors.centerIn: parent
                    visible: (sheet.model?.loading ?? false)
                }
                ColumnLayout {
                    anchors.centerIn: parent
                    visible: !(sheet.model?.loading ?? false) && (sheet.model?.errorMessage ?? "").length > 0
                    spacing: 12
                    OmbrixIcon {
                        Layout.alignment: Qt.AlignHCenter
                        glyph: PlayerGlyphs.alert
                        size: 32
                        color: Theme.danger
                    }
                    Text {
                        objectName: "openSubtitlesError"
                        Layout.alignment: Qt.AlignHCenter
                        text: (sheet.model?.errorMessage ?? "")
                        textFormat: Text.PlainText
                        color: Theme.text
                        font: Theme.bodyMedium.font
                    }
                    OmbrixFilledButton {
                        objectName: "openSubtitlesRetry"
                        Layout.alignment: Qt.AlignHCenter
                        text: AppLocalizations.retry
                        onClicked: sheet.model?.retry()
                    }
                }
                ColumnLayout {
                    anchors.centerIn: parent
                    visible: !(sheet.model?.loading ?? false) && (sheet.model?.errorMessage ?? "").length === 0
                             && results.count === 0
                    spacing: 12
                    OmbrixIcon {
                        Layout.alignment: Qt.AlignHCenter
                        glyph: PlayerGlyphs.subtitles
                        size: 32
                        color: Theme.mutedText
                    }
                    Text {
                        objectName: "openSubtitlesEmpty"
                        Layout.alignment: Qt.AlignHCenter
                        text: AppLocalizations.noSubtitlesFound
                        textFormat: Text.PlainText
                        color: Theme.mutedText
                        font: Theme.bodyMedium.font
                    }
                }
                ListView {
                    id: results
                    objectName: "openSubtitlesResults"
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 12
                    visible: !(sheet.model?.loading ?? false) && (sheet.model?.errorMessage ?? "").length === 0
                    clip: true
                    spacing: 2
                    keyNavigationEnabled: true
                    activeFocusOnTab: true
                    model: (sheet.model?.results ?? null)
                    // TV: the first file takes the focus once the list shows.
                    readonly property bool showingFiles: results.visible && results.count > 0
                    onShowingFilesChanged: {
                        if (results.showingFiles && FocusToolkit.tv && sheet.opened) results.focusFirstFile()
                    }
                    function focusFirstFile() {
                        results.currentIndex = 0
                        results.forceActiveFocus(Qt.TabFocusReason)
                    }
                    delegate: FocusScope {
                        id: row
                        required property int index
                        required property string title
                        required property bool forced
                        required property bool hearingImpaired
                        required property string uploader
                        required property bool downloading
                        objectName: "openSubtitlesResult" + row.index
                        width: ListView.view.width
                        height: Math.max(56, texts.implicitHeight + 16)
                        focus: ListView.isCurrentItem
                        Accessible.role: Accessible.Button
                        Accessible.name: row.title
                        Keys.onPressed: (event) => {
                            if (sheet.input.isActivationKey(event.key)) {
                                event.accepted = true
                                if (!event.isAutoRepeat && !row.downloading)
                                    sheet.model?.download(row.index)
                            }
                        }
                        Rectangle {
                            anchors.fill: parent
                            radius: 10
                            color: row.activeFocus ? Theme.accentMuted : "transparent"
                        }
                        RowLayout {
                            anchors.fill: parent
                            anchors.leftMargin: 8
                            anchors.rightMargin: 8
                            spacing: 12
                            OmbrixIcon {
                                glyph: row.forced ? PlayerGlyphs.forcedSubtitle : PlayerGlyphs.subtitles
                                size: 20
                                color: row.forced ? Theme.warning : Theme.primary
                            }
                            ColumnLayout {
                                id: texts
                                Layout.fillWidth: true
                                spacing: 4
                                Text {
                                    Layout.fillWidth: true
                                    text: row.title
                                    textFormat: Text.PlainText
                                    color: Theme.text
                                    font: Theme.bodyMedium.font
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                }
                                Row {
                                    spacing: 6
                                    visible: row.forced || row.hearingImpaired || row.uploader.length > 0
                                    OpenSubtitlesTag {
                                        visible: row.forced
                                        text: "FORCED"
                                        tint: Theme.warning
                                    }
                                    OpenSubtitlesTag {
                                        visible: row.hearingImpaired
                                        text: "SDH"
                                        tint: Theme.primary
                                    }
                                    Text {
                                        visible: row.uploader.length > 0
                                        text: row.uploader
                                        textFormat: Text.PlainText
                                        color: Theme.mutedText
                                        font.pixelSize: 11
                                    }
                                }
                            }
                            OmbrixCircularProgress {
                                visible: row.downloading
                                implicitWidth: 20
                                implicitHeight: 20
                                strokeWidth: 2
                            }
                            OmbrixIcon {
                                objectName: "openSubtitlesDownloadIcon"
                                visible: !row.downloading && FocusToolkit.tv
                                glyph: PlayerGlyphs.download
                                size: 20
                                color: Theme.primary
                            }
                            OmbrixFilledButton {
                                visible: !row.downloading && !FocusToolkit.tv
                                focusPolicy: Qt.NoFocus
                                glyph: PlayerGlyphs.download
                                text: AppLocalizations.openSubtitlesDownload
                                onClicked: sheet.model?.download(row.index)
                            }
                        }
                        TapHandler {
                            onTapped: if (!row.downloading) sheet.model?.download(row.index)
                        }
                    }
                }
            }
        }
    }
}
