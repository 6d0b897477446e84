import QtQuick
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Services

// The SIMKL or Seenr card's section: one status row while the status loads,
// failed (a tap loads it again) or is unavailable; "Connect <service>"; or,
// connected, the last sync, Reconnect when the link lapsed, Sync,
// Disconnect and the automatic-sync switch, then the message line. The
// device dialog and the disconnect question open over it.
ColumnLayout {
    id: root
    property AppContent content: StartupGate.content as AppContent
    property int service: TrackerSettingsModel.Service.simkl
    // The section's state: the given one (tests, screenshots), else one made
    // over the application's content.
    property TrackerSettingsModel injected: null
    readonly property TrackerSettingsModel model: root.injected ? root.injected : ownModel
    TrackerSettingsModel {
        id: ownModel
        content: root.injected ? null : root.content
        service: root.service
    }
    readonly property bool icons: ServiceLayout.showsIconsAt(Theme.textScale)
    readonly property int view: root.model.view
    readonly property bool connected: root.view === ServiceSectionModel.View.connected
    spacing: 0

    SettingsNavRow {
        objectName: "trackerStatusRow"
        Layout.fillWidth: true
        visible: root.view === ServiceSectionModel.View.loading || root.view === ServiceSectionModel.View.failed
                 || root.view === ServiceSectionModel.View.unavailable
        title: root.model.statusRowText
        tappable: root.view === ServiceSectionModel.View.failed
        trailing: ServiceRowIcon {
            glyph: Glyphs.refreshCw
            shown: root.icons && root.view === ServiceSectionModel.View.failed
        }
        onTapped: root.model.retryStatus()
    }

    SettingsNavRow {
        objectName: "trackerConnectRow"
        Layout.fillWidth: true
        visible: root.view === ServiceSectionModel.View.notConnected
        title: root.model.connectTitle
        subtitle: root.model.connectSubtitle
        trailing: SettingsChevron {}
        onTapped: root.model.connectAccount()
    }

    Text {
        objectName: "trackerLastSynced"
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.topMargin: 12
        visible: root.connected && root.model.lastSyncedText.length > 0
        text: root.model.lastSyncedText
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Theme.bodySmall.font
        color: Theme.mutedText
    }
    SettingsNavRow {
        objectName: "trackerReconnectRow"
        Layout.fillWidth: true
        visible: root.connected && root.model.authInvalid
        title: root.model.reconnectTitle
        subtitle: AppLocalizations.serviceReconnectHint
        enabled: !root.model.busy
        trailing: ServiceRowIcon { glyph: Glyphs.chevronRight; mirrored: true; shown: root.icons }
        onTapped: root.model.connectAccount()
    }
    SettingsNavRow {
        objectName: "trackerSyncRow"
        Layout.fillWidth: true
        visible: root.connected
        title: root.model.syncTitle
        enabled: root.model.syncEnabled
        trailing: ServiceRowIcon { glyph: Glyphs.refreshCw; shown: root.icons }
        onTapped: root.model.runSync()
    }
    SettingsNavRow {
        objectName: "trackerDisconnectRow"
        Layout.fillWidth: true
        visible: root.connected
        title: root.model.disconnectTitle
        enabled: !root.model.busy
        trailing: ServiceRowIcon { glyph: Glyphs.logOut; shown: root.icons }
        onTapped: root.model.requestDisconnect()
    }
    SettingsToggleRow {
        objectName: "trackerAutoSyncRow"
        Layout.fillWidth: true
        visible: root.connected
        title: AppLocalizations.traktAutoSync
        subtitle: AppLocalizations.trackingAutoSyncHint
        value: root.model.autoSync
        enabled: root.model.autoSyncEnabled
        onToggled: (value) => root.model.setAutoSync(value)
    }
    Text {
        objectName: "trackerMessage"
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.topMargin: 4
        Layout.bottomMargin: 12
        visible: (root.connected || root.view === ServiceSectionModel.View.notConnected)
                 && root.model.message.length > 0
        text: root.model.message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Theme.bodySmall.font
        color: Theme.mutedText
    }

    Loader {
        active: root.model.deviceFlow !== null
        // The dialogs are popups: an item holds each.
        sourceComponent: Item {
            ServiceConnectionDialog {
                model: root.model.deviceFlow ? root.model.deviceFlow.dialog : null
            }
        }
    }

    Loader {
        active: root.model.confirmingDisconnect
        sourceComponent: Item {
            OmbrixAlertDialog {
                id: confirm
                objectName: "trackerDisconnectDialog"
                title: root.model.disconnectTitle
                text: root.model.disconnectQuestion
                Component.onCompleted: Qt.callLater(confirm.open)
                onRejected: root.model.answerDisconnect(false)
                onAccepted: root.model.answerDisconnect(true)
                actions: [
                    OmbrixTextButton {
                        objectName: "trackerDisconnectCancel"
                        text: AppLocalizations.cancel
                        onClicked: confirm.reject()
                    },
                    OmbrixFilledButton {
                        objectName: "trackerDisconnectConfirm"
                        text: AppLocalizations.confirm
                        onClicked: confirm.accept()
                    }
                ]
            }
        }
    }
}
