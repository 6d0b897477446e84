pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.App
import Ombrix.Auth
import Ombrix.Devices

// "/tv-login": a TV signs in with a code confirmed on another device.
AuthPage {
    id: page
    // The router's entry (a map whose keys differ by route), read as it comes.
    property var entry: ({})
    property RouterModel router
    readonly property AppContent app: StartupGate.content as AppContent
    mosaic: false
    maxFormWidth: 1040

    TvLoginViewModel {
        id: model
        content: page.app
        formWidth: form.width
    }

    Connections {
        target: model
        function onFocusRenewRequested() { Qt.callLater(() => { if (renewAction.visible) renewAction.forceActiveFocus() }) }
        function onFocusEmailRequested() { Qt.callLater(() => emailAction.forceActiveFocus()) }
    }

    Item {
        id: form
        width: parent ? parent.width : 0
        readonly property tvLoginLayout layout: model.layout
        // A narrow layout is at most 524 wide: centred in the form.
        readonly property real inset: Math.max(0, (form.width - form.layout.width) / 2)
        // A column's x from the start edge (the right one in right-to-left layouts).
        function startX(offset: real, columnWidth: real): real {
            return form.LayoutMirroring.enabled ? form.width - offset - columnWidth : offset
        }
        height: form.layout.wide ? Math.max(intro.height, codeColumn.height)
                                 : intro.height + form.layout.gap + codeColumn.height

        ColumnLayout {
            id: intro
            objectName: "tv-login-intro"
            width: form.layout.introWidth
            x: form.startX(form.inset, width)
            y: form.layout.wide ? (form.height - height) / 2 : 0
            spacing: 16

            AuthLogoLockup {
                size: form.layout.logoSize
            }
            AuthHeading {
                Layout.fillWidth: true
                title: AppLocalizations.tvLoginTitle
            }
            Label {
                objectName: "tv-login-instruction"
                Layout.fillWidth: true
                text: AppLocalizations.tvLoginScanQR
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Theme.bodyLarge.font.family
                font.pixelSize: form.layout.instructionSize
                lineHeight: 1.45
                color: Theme.mutedText
            }
        }

        ColumnLayout {
            id: codeColumn
            width: form.layout.codeColumnWidth
            x: form.startX(form.inset + (form.layout.wide ? form.layout.introWidth + form.layout.gap : 0), width)
            y: form.layout.wide ? (form.height - height) / 2
                                    : intro.height + form.layout.gap
            spacing: 14

            Rectangle {
                id: panel
                objectName: "tv-login-code-panel"
                Layout.fillWidth: true
                implicitHeight: Math.max(form.layout.panelMinHeight,
                                         panelContent.implicitHeight + 2 * form.layout.panelInset)
                radius: 24
                color: Theme.surface
                border.color: Theme.outline
                border.width: 1
                readonly property real innerWidth: width - 2 * form.layout.panelInset

                ColumnLayout {
                    id: panelContent
                    anchors.centerIn: parent
                    width: panel.innerWidth
                    spacing: 0

                    TvLoginStatus {
                        maxTextWidth: panel.innerWidth - 27
                        objectName: "tv-login-loading"
                        visible: model.panel === TvLoginViewModel.Panel.loading
                        Layout.alignment: Qt.AlignHCenter
                        message: AppLocalizations.loading
                        iconText: "\u23F3"
                        busy: true
                    }

                    TvLoginStatus {
                        maxTextWidth: panel.innerWidth - 27
                        objectName: "tv-login-renew-status"
                        visible: model.panel === TvLoginViewModel.Panel.renew
                        Layout.alignment: Qt.AlignHCenter
                        message: model.renewStatus
                        iconText: model.renewStatusIsError ? "\u26A0" : "\u23F1"
                        error: model.renewStatusIsError
                    }
                    TvLoginAction {
                        id: renewAction
                        objectName: "tv-login-renew"
                        visible: model.panel === TvLoginViewModel.Panel.renew
                        Layout.alignment: Qt.AlignHCenter
                        Layout.topMargin: 18
                        filled: true
                        iconText: "\u21BB"
                        text: model.renewLabel
                        Accessible.name: "TV login retry"
                        onClicked: model.renew(renewAction.activeFocus)
                    }

                    Label {
                        visible: model.panel === TvLoginViewModel.Panel.code
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: AppLocalizations.tvLoginEnterCode
                        textFormat: Text.PlainText
                        font.family: Theme.titleMedium.font.family
                        font.pixelSize: form.layout.enterCodeSize
                        color: Theme.mutedText
                    }
                    Item {
                        visible: model.panel === TvLoginViewModel.Panel.code
                        Layout.fillWidth: true
                        Layout.topMargin: form.layout.codeTopGap
                        implicitHeight: codeView.height * codeView.scale
                        TvLoginCode {
                            id: codeView
                            objectName: "tv-login-code"
                            anchors.centerIn: parent
                            layout: form.layout
                            firstGroup: model.firstGroup
                            restGroup: model.restGroup
                            spokenCode: model.spokenCode
                            scale: form.layout.codeScale(model.firstGroup.length,
                                                             model.restGroup.length,
                                                             panel.innerWidth)
                        }
                    }
                    TvLoginStatus {
                        maxTextWidth: panel.innerWidth - 27
                        visible: model.panel === TvLoginViewModel.Panel.code
                        Layout.alignment: Qt.AlignHCenter
                        Layout.topMargin: form.layout.statusTopGap
                        message: AppLocalizations.tvLoginWaiting
                        iconText: "\u23F3"
                        busy: true
                    }
                }
            }

            TvLoginAction {
                id: emailAction
                objectName: "tv-login-email"
                Layout.fillWidth: true
                iconText: "\u2709"
                text: AppLocalizations.tvLoginOrUseCredentials
                Accessible.name: "TV login email"
                focus: true
                onClicked: model.signInWithEmail()
            }
        }
    }
}
