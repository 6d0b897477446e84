pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Auth
import Ombrix.Sources

// The edit-source sheet over an EditSourceSheetModel: the format and name
// (not for a read-only source), the local counts, the Xtream fields or the
// playlist address, the guide address, an error notice and Save. Escape or
// a tap outside closes it without saving; the model closes it after a save.
OmbrixBottomSheet {
    id: sheet
    objectName: "editSourceSheet"
    property EditSourceSheetModel model: null
    scrollControlled: true
    showDragHandle: true
    sheetColor: Theme.surfaceContainer
    topRadius: 16
    // Opaque: the form reads over any page.
    background: Rectangle {
        width: parent ? parent.width : 0
        height: (parent ? parent.height : 0) + sheet.topRadius
        radius: sheet.topRadius
        color: sheet.sheetColor
    }
    onClosed: if (sheet.model && sheet.model.open) sheet.model.dismiss()
    onOpened: Qt.callLater(() => {
        if (sheet.model && sheet.model.focusEpg) epgField.input.forceActiveFocus(Qt.TabFocusReason)
        else if (nameField.visible) nameField.input.forceActiveFocus(Qt.TabFocusReason)
        else epgField.input.forceActiveFocus(Qt.TabFocusReason)
    })
    Connections {
        target: sheet.model
        function onClosed() { sheet.close() }
    }

    Flickable {
        id: scroller
        width: sheet.width
        implicitHeight: form.implicitHeight + 40
        contentHeight: form.implicitHeight + 40
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: form
            x: 24
            y: 16
            width: scroller.width - 48
            spacing: 16

            Text {
                Layout.fillWidth: true
                text: AppLocalizations.editSource
                textFormat: Text.PlainText
                font.family: Theme.titleLarge.font.family
                font.pointSize: Theme.titleLarge.font.pointSize
                font.weight: Font.Bold
                color: Theme.text
            }
            SourceFormatSelector {
                objectName: "editFormatSelector"
                visible: sheet.model !== null && !sheet.model.readOnly
                Layout.fillWidth: true
                xtream: sheet.model !== null && sheet.model.xtreamMode
                onFormatChosen: (xtream) => sheet.model.xtreamMode = xtream
            }
            TvTextField {
                id: nameField
                objectName: "editNameField"
                visible: sheet.model !== null && !sheet.model.readOnly
                Layout.fillWidth: true
                label: AppLocalizations.sourceName
                textInputAction: "next"
                text: sheet.model ? sheet.model.name : ""
                onChanged: (text) => sheet.model.name = text
            }
            Text {
                objectName: "editCounts"
                visible: sheet.model !== null && sheet.model.countsText.length > 0
                Layout.fillWidth: true
                text: sheet.model ? sheet.model.countsText : ""
                textFormat: Text.PlainText
                font.pixelSize: 13 * Theme.textScale
                color: Theme.mutedText
            }
            TvTextField {
                objectName: "editHostField"
                visible: sheet.model !== null && !sheet.model.readOnly && sheet.model.xtreamMode
                Layout.fillWidth: true
                label: AppLocalizations.serverUrl
                hint: AppLocalizations.exampleServerUrl
                keyboardType: "url"
                textInputAction: "next"
                text: sheet.model ? sheet.model.host : ""
                onChanged: (text) => sheet.model.host = text
            }
            TvTextField {
                objectName: "editUsernameField"
                visible: sheet.model !== null && !sheet.model.readOnly && sheet.model.xtreamMode
                Layout.fillWidth: true
                label: AppLocalizations.username
                textInputAction: "next"
                text: sheet.model ? sheet.model.username : ""
                onChanged: (text) => sheet.model.username = text
            }
            TvTextField {
                objectName: "editPasswordField"
                visible: sheet.model !== null && !sheet.model.readOnly && sheet.model.xtreamMode
                Layout.fillWidth: true
                label: AppLocalizations.password
                isPassword: true
                obscureText: true
                textInputAction: "done"
                text: sheet.model ? sheet.model.password : ""
                onChanged: (text) => sheet.model.password = text
                onSubmitted: sheet.model.submit()
            }
            TvTextField {
                objectName: "editUrlField"
                visible: sheet.model !== null && !sheet.model.readOnly && !sheet.model.xtreamMode
                Layout.fillWidth: true
                label: "M3U"
                hint: AppLocalizations.exampleM3uUrl
                keyboardType: "url"
                textInputAction: "next"
                text: sheet.model ? sheet.model.url : ""
                onChanged: (text) => sheet.model.url = text
                onSubmitted: sheet.model.submit()
            }
            TvTextField {
                id: epgField
                objectName: "editEpgField"
                Layout.fillWidth: true
                label: AppLocalizations.epgUrlLabel
                helperText: AppLocalizations.epgUrlHelper
                keyboardType: "url"
                textInputAction: "done"
                text: sheet.model ? sheet.model.epgUrl : ""
                onChanged: (text) => sheet.model.epgUrl = text
                onSubmitted: sheet.model.submit()
            }
            AuthNotice {
                objectName: "editError"
                visible: sheet.model !== null && sheet.model.errorText.length > 0
                Layout.fillWidth: true
                destructive: true
                message: sheet.model ? sheet.model.errorText : ""
            }
            OmbrixFilledButton {
                objectName: "editSaveButton"
                Layout.fillWidth: true
                minimumHeight: 48
                enabled: sheet.model !== null && !sheet.model.saving
                busy: sheet.model !== null && sheet.model.saving
                text: AppLocalizations.save
                onClicked: sheet.model.submit()
            }
        }
    }
}
