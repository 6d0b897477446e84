pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Settings

// The settings rows about the account's e-mail. `display` Verification: the
// verification row; Preferences: the consent to tips and offers.
ColumnLayout {
    id: section
    property AppContent content: StartupGate.content as AppContent
    property int display: EmailPreferencesSection.Preferences
    spacing: 0
    visible: model.state === EmailPreferencesSection.Failed || model.state === EmailPreferencesSection.Shown

    EmailPreferencesSection {
        id: model
        content: section.content
        display: section.display
    }

    component NavigationRow: T.ItemDelegate {
        id: row
        property string title
        property string subtitle
        property string trailing
        Layout.fillWidth: true
        implicitHeight: Math.max(48, implicitContentHeight + topPadding + bottomPadding)
        leftPadding: 16
        rightPadding: 24
        topPadding: 8
        bottomPadding: 8
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        Keys.onReturnPressed: row.clicked()
        Keys.onEnterPressed: row.clicked()
        background: Rectangle {
            color: row.hovered ? KitStyle.rowHover : "transparent"
            radius: Theme.radiusSmall
            FocusRing {
                visible: row.visualFocus
                anchors.margins: 0
                cornerRadius: parent.radius
            }
        }
        contentItem: RowLayout {
            spacing: 12
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    Layout.fillWidth: true
                    text: row.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Theme.bodyLarge.font
                    color: Theme.text
                }
                Label {
                    Layout.fillWidth: true
                    visible: row.subtitle.length > 0
                    text: row.subtitle
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Theme.bodyMedium.font
                    color: Theme.mutedText
                }
            }
            Label {
                visible: row.trailing.length > 0
                text: row.trailing
                textFormat: Text.PlainText
                color: Theme.mutedText
            }
        }
    }

    NavigationRow {
        objectName: "emailPreferencesRetryRow"
        visible: model.state === EmailPreferencesSection.Failed
        title: AppLocalizations.emailPreferencesError
        subtitle: AppLocalizations.retry
        onClicked: model.retry()
    }
    NavigationRow {
        objectName: "emailVerifiedRow"
        visible: model.verifiedRow
        title: AppLocalizations.emailAddressVerified
        trailing: "\u2713"
        hoverEnabled: false
    }
    NavigationRow {
        objectName: "emailVerifyRow"
        visible: model.verifyRow
        enabled: !model.saving
        title: AppLocalizations.emailVerifyAddress
        subtitle: AppLocalizations.emailVerificationHelp
        onClicked: model.sendVerification()
    }
    NavigationRow {
        objectName: "emailVerifyFirstRow"
        visible: model.verifyFirstRow
        title: AppLocalizations.emailVerifyAddress
        subtitle: AppLocalizations.emailMarketingVerifyFirst
        trailing: "\u203A"
        onClicked: model.openVerification()
    }
    // The switch never flips on its own: it shows the server's value and a
    // click asks for the other one.
    OmbrixSwitchListTile {
        id: consentRow
        objectName: "emailConsentRow"
        Layout.fillWidth: true
        visible: model.consentRow
        enabled: model.consentEnabled
        checked: model.consent
        title: AppLocalizations.emailMarketingTitle
        subtitle: model.consentSubtitle
        onChangeRequested: (value) => model.setConsent(value)
    }
}
