pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Profiles

// The edit dialog of one profile (`model`): name, PIN, avatar and kids
// settings, saved with "Save". Escape, "Cancel" or a click outside closes
// it unsaved (not while saving).
OmbrixAlertDialog {
    id: dialog
    objectName: "editProfileDialog"
    required property EditProfileDialogModel model
    property string pin

    maxWidth: 420 + 2 * ModalLayout.dialogPadding
    title: AppLocalizations.editProfile
    closePolicy: dialog.model.saving ? T.Popup.NoAutoClose : (T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside)
    onOpened: Qt.callLater(() => nameField.forceActiveFocus(Qt.TabFocusReason))
    onClosed: dialog.model.cancel()

    Connections {
        target: dialog.model
        function onPinCleared() { dialog.pin = "" }
        function onFinished() { dialog.close() }
    }

    actions: [
        OmbrixTextButton {
            objectName: "editProfileCancel"
            enabled: !dialog.model.saving
            text: AppLocalizations.cancel
            onClicked: dialog.model.cancel()
        },
        OmbrixFilledButton {
            objectName: "editProfileSave"
            enabled: !dialog.model.saving
            busy: dialog.model.saving
            text: AppLocalizations.save
            onClicked: dialog.model.save(nameField.text, dialog.pin)
        }
    ]

    TvTextField {
        id: nameField
        objectName: "editProfileName"
        width: parent.width
        label: AppLocalizations.name
        text: dialog.model.initialName
        inputMethodHints: Qt.ImhNoPredictiveText
    }
    OmbrixSwitchListTile {
        objectName: "editProfilePinSwitch"
        width: parent.width
        title: AppLocalizations.profilePin
        subtitle: AppLocalizations.profilePinSubtitle
        checked: dialog.model.hasPin
        onChangeRequested: (value) => dialog.model.hasPin = value
        Keys.onDownPressed: (event) => { event.accepted = dialog.model.picker.focusAvatarList() }
    }
    TvTextField {
        objectName: "editProfilePin"
        visible: dialog.model.hasPin
        width: parent.width
        label: AppLocalizations.profilePinLabel
        hint: AppLocalizations.profilePinHint
        obscureText: true
        maxLength: 4
        inputMethodHints: Qt.ImhDigitsOnly
        input.validator: RegularExpressionValidator { regularExpression: /[0-9]{0,4}/ }
        text: dialog.pin
        onChanged: (value) => dialog.pin = value
    }
    Text {
        text: AppLocalizations.icon
        textFormat: Text.PlainText
        font: Theme.titleSmall.font
        color: Theme.text
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    AvatarPicker {
        width: parent.width
        model: dialog.model.picker
    }
    OmbrixSwitchListTile {
        objectName: "editProfileKidsSwitch"
        width: parent.width
        title: AppLocalizations.kidsProfile
        subtitle: AppLocalizations.kidsProfileSubtitle
        checked: dialog.model.isKids
        onChangeRequested: (value) => dialog.model.isKids = value
    }
    Row {
        visible: dialog.model.isKids
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 12
        OmbrixIconButton {
            objectName: "editProfileAgeDown"
            anchors.verticalCenter: parent.verticalCenter
            enabled: dialog.model.canDecreaseAge && !dialog.model.saving
            label: AppLocalizations.ageYears(dialog.model.kidsAge - 1)
            glyph: Glyphs.minus
            onClicked: dialog.model.decreaseAge()
        }
        Rectangle {
            width: Math.max(96, age.implicitWidth + 24)
            height: 40
            radius: 12
            color: "transparent"
            border.width: 1
            border.color: Theme.outlineVariant
            Text {
                id: age
                objectName: "editProfileAge"
                anchors.centerIn: parent
                text: dialog.model.ageLabel
                textFormat: Text.PlainText
                font: Theme.titleMedium.font
                color: Theme.text
            }
        }
        OmbrixIconButton {
            objectName: "editProfileAgeUp"
            anchors.verticalCenter: parent.verticalCenter
            enabled: dialog.model.canIncreaseAge && !dialog.model.saving
            label: AppLocalizations.ageYears(dialog.model.kidsAge + 1)
            glyph: Glyphs.plus
            onClicked: dialog.model.increaseAge()
        }
    }
}
