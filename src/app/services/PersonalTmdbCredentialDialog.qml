pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Services

// The personal TMDB credential dialog: the help text, the obscured field
// (focused at opening; in TV mode it opens the on-screen keyboard, whose
// Done saves), its error under it after a failed save, then Remove (only
// with a stored credential), Cancel and Save (a spinner while saving). While
// saving everything is disabled and neither Escape nor Back closes it.
OmbrixAlertDialog {
    id: dialog
    objectName: "personalTmdbCredentialDialog"
    required property PersonalTmdbCredentialDialogModel model

    title: AppLocalizations.personalTmdbTitle
    closePolicy: dialog.model.saving ? T.Popup.NoAutoClose
                                     : T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    Component.onCompleted: Qt.callLater(dialog.open)
    onOpened: field.forceActiveFocus()
    Connections {
        target: dialog.model
        function onAccepted() { dialog.accept() }
    }
    // Back while saving does nothing (it would otherwise reject the dialog).
    BackStep {
        active: dialog.opened && dialog.model.saving
    }

    ColumnLayout {
        width: parent ? parent.width : 0
        spacing: 0
        Text {
            objectName: "personalTmdbHelp"
            Layout.fillWidth: true
            text: AppLocalizations.personalTmdbHelp
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.bodyMedium.font
            color: Theme.onSurface
        }
        Item { Layout.preferredHeight: 16 }
        TvTextField {
            id: field
            objectName: "personalTmdbCredentialField"
            Layout.fillWidth: true
            label: AppLocalizations.personalTmdbCredential
            text: dialog.model.text
            obscureText: true
            enabled: !dialog.model.saving
            textInputAction: "done"
            errorText: dialog.model.failed ? AppLocalizations.personalTmdbError : ""
            onChanged: (text) => dialog.model.text = text
            onSubmitted: dialog.model.save()
        }
    }

    actions: [
        OmbrixTextButton {
            objectName: "personalTmdbRemove"
            visible: dialog.model.canRemove
            text: AppLocalizations.remove
            enabled: !dialog.model.saving
            onClicked: dialog.model.remove()
        },
        OmbrixTextButton {
            objectName: "personalTmdbCancel"
            text: AppLocalizations.cancel
            enabled: !dialog.model.saving
            onClicked: dialog.reject()
        },
        OmbrixFilledButton {
            id: saveButton
            objectName: "personalTmdbSave"
            // The spinner takes the label's place while saving.
            text: dialog.model.saving ? "" : AppLocalizations.save
            busy: dialog.model.saving
            glyphSize: 20
            enabled: !dialog.model.saving
            onClicked: dialog.model.save()
        }
    ]
}
