pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Profiles

// The add-profile wizard (`model`) as a dialog: a header (back, the step's
// title, close), the step's body, and its footer buttons. Step 1 names the
// profile and picks its avatar (or turns into copying a profile), step 2
// sets its PIN and kids controls, step 3 its source. Escape or Alt+Left
// goes back a step, and closes on step 1 with no result; the dialog itself
// never closes any other way than through its model.
T.Dialog {
    id: dialog
    objectName: "profileWizardDialog"
    required property ProfileWizardModel model
    readonly property real overlayWidth: T.Overlay.overlay ? T.Overlay.overlay.width : 0
    readonly property real overlayHeight: T.Overlay.overlay ? T.Overlay.overlay.height : 0
    readonly property real sideMargin: dialog.overlayWidth > 640 ? 80 : 12
    readonly property real endMargin: dialog.overlayHeight > 720 ? 48 : 12

    anchors.centerIn: T.Overlay.overlay
    modal: true
    dim: true
    focus: true
    closePolicy: T.Popup.NoAutoClose
    padding: 0
    width: Math.min(480, dialog.overlayWidth - 2 * dialog.sideMargin)
    height: Math.min(frame.wantedHeight, dialog.overlayHeight - 2 * dialog.endMargin)

    onOpened: Qt.callLater(dialog.focusStep)
    function focusStep() {
        const first = dialog.model.duplicating
                      ? (dialog.model.duplicateStep === 1 ? duplicateList : copyName)
                      : (dialog.model.step === 1 ? nameField
                         // TV: step 2 starts on Continue.
                         : dialog.model.step === 2 ? (FocusToolkit.tv ? primaryButton : pinSwitch)
                         : sourceStep.firstCard)
        if (first && first.visible) first.forceActiveFocus(Qt.TabFocusReason)
    }

    Connections {
        target: dialog.model
        function onFinished() { dialog.close() }
        function onStepStarted() {
            body.contentY = 0
            Qt.callLater(dialog.focusStep)
        }
    }

    T.Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.55)
    }
    background: Rectangle {
        color: KitStyle.dialogBackground
        radius: 24
        border.color: KitStyle.dialogBorder
        border.width: 1
    }
    BackStep {
        active: dialog.opened
        onTriggered: dialog.model.backRequested()
    }
    Shortcut {
        sequence: "Alt+Left"
        enabled: dialog.opened
        onActivated: dialog.model.backRequested()
    }

    contentData: FocusScope {
        anchors.fill: parent
        focus: true

        Column {
            id: frame
            width: parent.width
            readonly property real wantedHeight: header.height + body.contentHeight + footer.height + 2
            height: parent.height

            // Header: back, title, close.
            Item {
                id: header
                width: parent.width
                height: 60
                OmbrixIconButton {
                    objectName: "profileWizardBack"
                    anchors.left: parent.left
                    anchors.leftMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    visible: dialog.model.duplicating || dialog.model.step > 1
                    enabled: dialog.model.canGoBack
                    label: AppLocalizations.goBack
                    glyph: Glyphs.arrowLeft
                    onClicked: dialog.model.goBack()
                }
                Text {
                    objectName: "profileWizardTitle"
                    anchors.centerIn: parent
                    width: parent.width - 120
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    text: dialog.model.title
                    textFormat: Text.PlainText
                    font: Theme.titleMedium.font
                    color: Theme.text
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                OmbrixIconButton {
                    objectName: "profileWizardClose"
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    enabled: !dialog.model.submitting
                    label: AppLocalizations.close
                    glyph: Glyphs.x
                    onClicked: dialog.model.close()
                }
            }
            Rectangle {
                width: parent.width
                height: 1
                color: Theme.hairline
            }

            Flickable {
                id: body
                objectName: "profileWizardBody"
                width: parent.width
                height: Math.max(0, parent.height - header.height - footer.height - 2)
                clip: true
                contentWidth: width
                contentHeight: steps.implicitHeight + 40
                boundsBehavior: Flickable.StopAtBounds

                Column {
                    id: steps
                    x: 20
                    y: 20
                    width: body.width - 40
                    spacing: 14

                    // ---- step 1: details
                    Column {
                        visible: !dialog.model.duplicating && dialog.model.step === 1
                        width: parent.width
                        spacing: 14
                        WizardSectionTitle { text: AppLocalizations.profileWizardIdentity }
                        WizardSectionHelper { text: AppLocalizations.profileWizardIdentityHelper }
                        TvTextField {
                            id: nameField
                            objectName: "profileWizardName"
                            width: parent.width
                            label: AppLocalizations.name
                            capitalization: "words"
                            textInputAction: "next"
                            text: dialog.model.name
                            onChanged: (text) => dialog.model.name = text
                            onSubmitted: dialog.model.goNext()
                        }
                        WizardFieldLabel { text: AppLocalizations.profileWizardAvatar }
                        AvatarPicker {
                            width: parent.width
                            model: dialog.model.picker
                        }
                        OmbrixTextButton {
                            objectName: "profileWizardDuplicateEntry"
                            visible: dialog.model.showDuplicateEntry
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: AppLocalizations.profileDuplicateEntry
                            onClicked: dialog.model.startDuplicate()
                        }
                    }

                    // ---- step 2: controls
                    Column {
                        visible: !dialog.model.duplicating && dialog.model.step === 2
                        width: parent.width
                        spacing: 14
                        WizardSectionTitle { text: AppLocalizations.profileWizardRestrictions }
                        WizardSectionHelper { text: AppLocalizations.profileWizardRestrictionsHelper }
                        OmbrixSwitchListTile {
                            id: pinSwitch
                            objectName: "profileWizardPinSwitch"
                            width: parent.width
                            title: AppLocalizations.profilePin
                            subtitle: AppLocalizations.profilePinSubtitle
                            checked: dialog.model.pinEnabled
                            onChangeRequested: (value) => dialog.model.pinEnabled = value
                        }
                        ProfilePinField {
                            objectName: "profileWizardPin"
                            visible: dialog.model.pinEnabled
                            width: parent.width
                            activeFocusOnTab: true
                            // The field writes its own text; the model's value is
                            // put back whenever the model changes it.
                            Binding on text {
                                value: dialog.model.pin
                            }
                            onTextChanged: dialog.model.pin = text
                            onSubmitted: dialog.model.goNext()
                        }
                        Rectangle {
                            width: parent.width
                            height: 1
                            color: Theme.hairline
                        }
                        OmbrixSwitchListTile {
                            objectName: "profileWizardKidsSwitch"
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
                                objectName: "profileWizardAgeDown"
                                anchors.verticalCenter: parent.verticalCenter
                                enabled: dialog.model.canDecreaseAge
                                label: AppLocalizations.decreaseChildAge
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
                                Accessible.role: Accessible.StaticText
                                Accessible.name: AppLocalizations.childAge
                                Accessible.description: dialog.model.ageLabel
                                Text {
                                    id: age
                                    objectName: "profileWizardAge"
                                    anchors.centerIn: parent
                                    text: dialog.model.ageLabel
                                    textFormat: Text.PlainText
                                    font: Theme.titleMedium.font
                                    color: Theme.text
                                }
                            }
                            OmbrixIconButton {
                                objectName: "profileWizardAgeUp"
                                anchors.verticalCenter: parent.verticalCenter
                                enabled: dialog.model.canIncreaseAge
                                label: AppLocalizations.increaseChildAge
                                glyph: Glyphs.plus
                                onClicked: dialog.model.increaseAge()
                            }
                        }
                    }

                    // ---- step 3: source
                    ProfileWizardSourceStep {
                        id: sourceStep
                        objectName: "profileWizardSourceStep"
                        visible: !dialog.model.duplicating && dialog.model.step === 3
                        width: parent.width
                        model: dialog.model
                        flickable: body
                    }

                    // ---- copying, 1: choose the profile
                    Column {
                        id: duplicateList
                        visible: dialog.model.duplicating && dialog.model.duplicateStep === 1
                        width: parent.width
                        spacing: 10
                        WizardSectionTitle { text: AppLocalizations.profileDuplicateChoose }
                        WizardSectionHelper { text: AppLocalizations.profileDuplicateChooseHelper }
                        Repeater {
                            model: dialog.model.duplicateRows
                            T.ItemDelegate {
                                id: card
                                // A profile to copy (a map: id, name, avatar, hasPin).
                                required property var modelData
                                objectName: "profileWizardCopyFrom"
                                width: duplicateList.width
                                height: 66
                                focusPolicy: Qt.StrongFocus
                                Accessible.name: modelData.name
                                onClicked: dialog.model.selectDuplicateSource(modelData.id)
                                Keys.onReturnPressed: card.clicked()
                                Keys.onEnterPressed: card.clicked()
                                background: Rectangle {
                                    radius: 14
                                    color: Theme.card
                                    border.width: card.activeFocus ? 2 : 1
                                    border.color: card.activeFocus ? Theme.primary : Theme.outlineVariant
                                }
                                contentItem: Row {
                                    leftPadding: 12
                                    spacing: 12
                                    ProfileAvatarWidget {
                                        anchors.verticalCenter: parent.verticalCenter
                                        size: 42
                                        value: card.modelData.avatar
                                        hasValue: card.modelData.avatar.length > 0
                                        name: card.modelData.name
                                    }
                                    Text {
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: card.width - 42 - 3 * 12 - 60
                                        text: card.modelData.name
                                        textFormat: Text.PlainText
                                        elide: Text.ElideRight
                                        font: Theme.titleMedium.font
                                        color: Theme.text
                                    }
                                    OmbrixIcon {
                                        anchors.verticalCenter: parent.verticalCenter
                                        visible: card.modelData.hasPin
                                        glyph: Glyphs.lockKeyhole
                                        size: 18
                                        color: Theme.mutedText
                                    }
                                    OmbrixIcon {
                                        anchors.verticalCenter: parent.verticalCenter
                                        glyph: Glyphs.chevronRight
                                        size: 18
                                        color: Theme.mutedText
                                    }
                                }
                            }
                        }
                    }

                    // ---- copying, 2: the copy's details
                    Column {
                        visible: dialog.model.duplicating && dialog.model.duplicateStep === 2
                        width: parent.width
                        spacing: 12
                        Row {
                            spacing: 12
                            ProfileAvatarWidget {
                                size: 48
                                value: dialog.model.duplicateSourceAvatar
                                hasValue: dialog.model.duplicateSourceAvatar.length > 0
                                name: dialog.model.duplicateSourceName
                            }
                            Column {
                                anchors.verticalCenter: parent.verticalCenter
                                WizardFieldLabel { text: AppLocalizations.profileDuplicateFrom }
                                Text {
                                    text: dialog.model.duplicateSourceName
                                    textFormat: Text.PlainText
                                    font: Theme.bodyLarge.font
                                    color: Theme.text
                                }
                            }
                        }
                        TvTextField {
                            id: copyName
                            objectName: "profileWizardCopyName"
                            width: parent.width
                            label: AppLocalizations.name
                            capitalization: "words"
                            text: dialog.model.name
                            onChanged: (text) => dialog.model.name = text
                        }
                        WizardFieldLabel {
                            visible: dialog.model.duplicateSourceHasPin
                            text: AppLocalizations.profileDuplicateSourcePin
                        }
                        WizardPinBoxes {
                            objectName: "profileWizardCopySourcePin"
                            model: dialog.model
                            visible: dialog.model.duplicateSourceHasPin
                            width: parent.width
                            activeFocusOnTab: true
                            // The field writes its own text; the model's value is
                            // put back whenever the model changes it.
                            Binding on text {
                                value: dialog.model.sourcePin
                            }
                            onTextChanged: dialog.model.sourcePin = text
                        }
                        WizardFieldLabel {
                            text: dialog.model.duplicateSourceHasPin ? AppLocalizations.profileDuplicateNewPinRequired
                                                                     : AppLocalizations.profileDuplicateNewPinOptional
                        }
                        WizardPinBoxes {
                            objectName: "profileWizardCopyNewPin"
                            model: dialog.model
                            width: parent.width
                            activeFocusOnTab: true
                            // The field writes its own text; the model's value is
                            // put back whenever the model changes it.
                            Binding on text {
                                value: dialog.model.pin
                            }
                            onTextChanged: dialog.model.pin = text
                        }
                        WizardFieldLabel { text: AppLocalizations.profileWizardPinConfirm }
                        WizardPinBoxes {
                            objectName: "profileWizardCopyConfirm"
                            model: dialog.model
                            width: parent.width
                            activeFocusOnTab: true
                            // The field writes its own text; the model's value is
                            // put back whenever the model changes it.
                            Binding on text {
                                value: dialog.model.pinConfirm
                            }
                            onTextChanged: dialog.model.pinConfirm = text
                        }
                        Rectangle {
                            width: parent.width
                            height: 1
                            color: Theme.hairline
                        }
                        WizardFieldLabel { text: AppLocalizations.profileDuplicateIncludedTitle }
                        WizardSectionHelper { text: AppLocalizations.profileDuplicateIncluded }
                        WizardFieldLabel { text: AppLocalizations.profileDuplicateExcludedTitle }
                        WizardSectionHelper { text: AppLocalizations.profileDuplicateExcluded }
                        Text {
                            objectName: "profileWizardCopyFailed"
                            visible: dialog.model.duplicateLocalCopyFailed
                            width: parent.width
                            text: AppLocalizations.profileDuplicateLocalCopyFailed
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font: Theme.bodyMedium.font
                            color: Theme.error
                            Accessible.role: Accessible.AlertMessage
                            Accessible.name: text
                        }
                    }
                }
            }

            Rectangle {
                width: parent.width
                height: 1
                color: Theme.hairline
            }
            // Footer: "Previous" (outlined, back arrow) and the primary button.
            Row {
                id: footer
                readonly property bool showPrevious: dialog.model.duplicating || dialog.model.step > 1
                readonly property bool showPrimary: !(dialog.model.duplicating && dialog.model.duplicateStep === 1)
                width: parent.width
                height: 82
                padding: 16
                spacing: 12
                readonly property real buttonWidth: (width - 32 - (footer.showPrevious && footer.showPrimary ? 12 : 0))
                                                    / ((footer.showPrevious ? 1 : 0) + (footer.showPrimary ? 1 : 0))

                OmbrixOutlinedButton {
                    objectName: "profileWizardPrevious"
                    visible: footer.showPrevious
                    width: footer.buttonWidth
                    minimumHeight: 50
                    glyph: Glyphs.arrowLeft
                    text: AppLocalizations.profileWizardPrevious
                    enabled: dialog.model.duplicating ? dialog.model.canLeaveDuplicate : !dialog.model.submitting
                    onClicked: dialog.model.goBack()
                }
                OmbrixFilledButton {
                    id: primaryButton
                    objectName: "profileWizardPrimary"
                    visible: footer.showPrimary
                    width: footer.buttonWidth
                    minimumHeight: 50
                    busy: dialog.model.submitting
                    text: dialog.model.duplicating
                          ? (dialog.model.duplicateLocalCopyFailed ? AppLocalizations.profileDuplicateRetry
                                                                   : AppLocalizations.profileWizardCreate)
                          : dialog.model.step === 3 ? AppLocalizations.profileWizardCreate
                                                    : AppLocalizations.profileWizardContinue
                    enabled: dialog.model.duplicating ? dialog.model.canSubmitDuplicate
                           : dialog.model.step === 1 ? dialog.model.nameValid
                           : dialog.model.step === 2 ? true
                           : dialog.model.canCreate
                    onClicked: {
                        if (dialog.model.duplicating) dialog.model.submitDuplicate()
                        else if (dialog.model.step === 3) dialog.model.create()
                        else dialog.model.goNext()
                    }
                }
            }
        }
    }
}
