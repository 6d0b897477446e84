pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ombrix.Core

// The settings rows about the account's e-mail. `display` "verification":
// the verification row; "preferences": the consent to tips and offers.
ColumnLayout {
    id: section
    property AppContent content: StartupGate.content as AppContent
    property string display: "preferences"
    spacing: 0
    visible: model.state === "failed" || model.state === "shown"

    EmailPreferencesSection {
        id: model
        content: section.content
        display: section.display
    }

    component NavigationRow: ItemDelegate {
        id: row
        property string title
        property string subtitle
        property string trailing
        Layout.fillWidth: true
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
        visible: model.state === "failed"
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
    SwitchDelegate {
        id: consentRow
        objectName: "emailConsentRow"
        Layout.fillWidth: true
        visible: model.consentRow
        enabled: model.consentEnabled
        checkable: false
        checked: model.consent
        text: AppLocalizations.emailMarketingTitle
        onClicked: model.setConsent(!model.consent)
        contentItem: ColumnLayout {
            spacing: 2
            Label {
                Layout.fillWidth: true
                Layout.rightMargin: consentRow.indicator.width + consentRow.spacing
                text: AppLocalizations.emailMarketingTitle
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.bodyLarge.font
                color: Theme.text
            }
            Label {
                Layout.fillWidth: true
                Layout.rightMargin: consentRow.indicator.width + consentRow.spacing
                text: model.consentSubtitle
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.bodyMedium.font
                color: Theme.mutedText
            }
        }
    }
}
