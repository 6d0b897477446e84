pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Auth
import Ombrix.Profiles

// The onboarding page of an account's first profile (`model`, a wizard in
// onboarding mode). Page 1 "Add your source": the source choices, with the
// library preview beside the form on windows at least 900 wide. Page 2 the
// first profile's name and avatar, with a live preview of its tile. The
// footer holds the error line, the primary action (Continue, Retry, Create
// profile) and, on page 1, "Add later". Escape or Alt+Left: back to page 1
// from page 2, "/login" from page 1; nothing while locked.
FocusScope {
    id: root
    objectName: "profileWizardOnboarding"
    required property ProfileWizardModel model
    readonly property bool profilePage: root.model.step === 2
    readonly property bool showPreview: !root.profilePage && root.width >= 900

    Component.onCompleted: root.model.start()

    Connections {
        target: root.model
        function onStepStarted() {
            body.contentY = 0
            Qt.callLater(root.focusPage)
        }
        function onSourceExistsNoticeRequested() {
            Qt.callLater(() => {
                const y = sourceStep.notice.mapToItem(body.contentItem, 0, 0).y
                body.contentY = Math.max(0, Math.min(y - body.height * 0.2,
                                                     body.contentHeight - body.height))
            })
        }
    }
    function focusPage() {
        // TV: the new source's address field when the form first shows.
        if (!root.profilePage) {
            sourceStep.onboardingForm.focusAddressOnFirstShow()
            if (sourceStep.onboardingForm.addressField.activeFocus) return
        }
        const first = !root.profilePage ? sourceStep.firstCard
                                        : root.model.nameAutofocus ? nameField : null
        if (first && first.visible) first.forceActiveFocus(Qt.TabFocusReason)
    }

    BackStep {
        level: BackStep.Page
        active: true
        onTriggered: root.model.backRequested()
    }
    Shortcut {
        sequence: "Alt+Left"
        enabled: root.visible
        onActivated: root.model.backRequested()
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    SignupLibraryPreview {
        id: preview
        visible: root.showPreview
        x: 24
        y: 24
        width: root.width / 3 - 24
        height: root.height - 48
    }

    FocusScope {
        id: column
        objectName: "onboarding-form"
        readonly property real available: root.showPreview ? root.width - root.width / 3 : root.width
        x: (root.showPreview ? root.width / 3 : 0) + (column.available - column.width) / 2
        width: Math.min(column.available - 32, root.profilePage ? 864 : 544)
        height: root.height
        focus: true

        Flickable {
            id: body
            objectName: "onboardingBody"
            width: parent.width
            height: parent.height - footer.height
            clip: true
            contentWidth: width
            contentHeight: content.implicitHeight + 48
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: content
                y: 24
                width: body.width
                spacing: 20

                // Back (page 2 without a pending profile), the logo, the
                // progress on page 2.
                Item {
                    width: parent.width
                    height: Math.max(logo.height, 44)
                    OmbrixIconButton {
                        id: back
                        objectName: "onboarding-back"
                        visible: root.profilePage && !root.model.hasPendingProfile
                        anchors.verticalCenter: parent.verticalCenter
                        enabled: root.model.canGoBack
                        label: AppLocalizations.goBack
                        glyph: Glyphs.arrowLeft
                        onClicked: root.model.goBack()
                    }
                    AuthLogoLockup {
                        id: logo
                        anchors.left: back.visible ? back.right : parent.left
                        anchors.leftMargin: back.visible ? 12 : 0
                        anchors.verticalCenter: parent.verticalCenter
                        size: root.profilePage ? 28 : 36
                    }
                    OnboardingProgress {
                        visible: root.profilePage
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: 54
                        step: root.model.step
                    }
                }
                OnboardingProgress {
                    visible: !root.profilePage
                    width: parent.width
                    step: root.model.step
                }
                AuthHeading {
                    visible: !root.profilePage
                    width: parent.width
                    title: AppLocalizations.onboardingSourceTitle
                    subtitle: AppLocalizations.onboardingSourceBody
                }
                ProfileWizardSourceStep {
                    id: sourceStep
                    objectName: "onboarding-source"
                    visible: !root.profilePage
                    enabled: !root.model.locked
                    width: parent.width
                    model: root.model
                    flickable: body
                }

                // ---- page 2: the first profile
                Text {
                    visible: root.profilePage
                    width: parent.width
                    text: AppLocalizations.onboardingCustomizeProfile
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: (firstProfile.wide ? 38 : 30) * Theme.textScale
                    font.bold: true
                    font.letterSpacing: Qt.application.layoutDirection === Qt.RightToLeft ? 0 : -0.5
                    color: Theme.text
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Flow {
                    id: firstProfile
                    readonly property bool wide: width >= 700
                    visible: root.profilePage
                    enabled: !root.model.locked
                    width: parent.width
                    spacing: 24

                    // The tile the user will see, repeating the form.
                    Rectangle {
                        objectName: "first-profile-preview"
                        width: firstProfile.wide ? (firstProfile.width - 24) * 3 / 7 : firstProfile.width
                        height: firstProfile.wide ? 320 : 220
                        radius: 24
                        clip: true
                        color: Theme.surfaceContainer
                        border.width: 1
                        border.color: Theme.outlineVariant
                        Accessible.ignored: true
                        AuthMosaicBackground {
                            anchors.fill: parent
                            columns: 4
                            minTiles: 2
                            alignment: AuthMosaic.Alignment.bottomCenter
                        }
                        Rectangle {
                            anchors.fill: parent
                            color: Qt.rgba(0, 0, 0, 0.35)
                        }
                        Column {
                            anchors.centerIn: parent
                            width: parent.width - 32
                            spacing: 14
                            ProfileAvatarWidget {
                                anchors.horizontalCenter: parent.horizontalCenter
                                size: firstProfile.wide ? 120 : 90
                                value: root.model.avatar
                                name: root.model.previewName
                                showLoadingIndicator: false
                            }
                            Text {
                                objectName: "first-profile-preview-name"
                                width: parent.width
                                horizontalAlignment: Text.AlignHCenter
                                text: root.model.previewName
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                                font: Theme.titleLarge.font
                                color: "white"
                            }
                        }
                    }
                    Column {
                        objectName: "first-profile-form"
                        width: firstProfile.wide ? (firstProfile.width - 24) * 4 / 7 : firstProfile.width
                        spacing: 14
                        TvTextField {
                            id: nameField
                            objectName: "onboardingProfileName"
                            width: parent.width
                            label: AppLocalizations.profileName
                            hint: AppLocalizations.onboardingDefaultProfileName
                            capitalization: "words"
                            text: root.model.name
                            onChanged: (text) => root.model.name = text
                            onSubmitted: root.model.next()
                        }
                        WizardFieldLabel { text: AppLocalizations.profileWizardAvatar }
                        AvatarPicker {
                            width: parent.width
                            model: root.model.picker
                        }
                    }
                }
            }
        }

        Column {
            id: footer
            anchors.bottom: parent.bottom
            width: root.profilePage ? Math.min(parent.width, 448) : parent.width
            anchors.right: root.profilePage ? parent.right : undefined
            anchors.horizontalCenter: root.profilePage ? undefined : parent.horizontalCenter
            bottomPadding: 24
            topPadding: 12
            spacing: 10

            Text {
                objectName: "onboardingError"
                visible: root.model.onboardingError.length > 0
                width: parent.width
                text: root.model.onboardingError
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.bodyMedium.font
                color: Theme.error
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }
            AuthPrimaryAction {
                objectName: root.profilePage ? "onboarding-submit" : "onboarding-continue"
                width: parent.width
                label: root.model.primaryLabel
                enabled: root.model.canContinue
                loading: root.model.submitting
                onClicked: root.model.next()
            }
            OmbrixTextButton {
                objectName: "onboarding-add-later"
                visible: !root.profilePage && !root.model.retryPending
                enabled: !root.model.submitting
                anchors.horizontalCenter: parent.horizontalCenter
                text: AppLocalizations.onboardingAddLater
                onClicked: root.model.addLater()
            }
        }
    }
}
