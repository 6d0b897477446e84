import QtQuick
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Services

// The Trakt card's section: one status row while the status loads, failed
// (a tap loads it again) or is unavailable; "Connect Trakt"; or, connected,
// the lapsed-link banner, Sync, Disconnect and the automatic-sync switch.
// The device dialog and the disconnect question open over it.
ColumnLayout {
    id: root
    property AppContent content: StartupGate.content as AppContent
    // The section's state: the given one (tests, screenshots), else one made
    // over the application's content.
    property TraktSettingsModel injected: null
    readonly property TraktSettingsModel model: root.injected ? root.injected : ownModel
    TraktSettingsModel {
        id: ownModel
        content: root.injected ? null : root.content
    }
    readonly property bool icons: ServiceLayout.showsIconsAt(Theme.textScale)
    readonly property int view: root.model.view
    spacing: 0

    SettingsNavRow {
        objectName: "traktStatusRow"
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
        objectName: "traktConnectRow"
        Layout.fillWidth: true
        visible: root.view === ServiceSectionModel.View.notConnected
        title: root.model.connectTitle
        subtitle: AppLocalizations.traktConnectSubtitle
        trailing: SettingsChevron {}
        onTapped: root.model.connectAccount()
    }

    TraktAuthInvalidBanner {
        Layout.fillWidth: true
        Layout.margins: 12
        visible: root.view === ServiceSectionModel.View.connected && root.model.authInvalid
        onReconnect: root.model.connectAccount()
    }
    SettingsNavRow {
        objectName: "traktSyncRow"
        Layout.fillWidth: true
        visible: root.view === ServiceSectionModel.View.connected
        title: root.model.syncTitle
        enabled: root.model.syncEnabled
        trailing: ServiceRowIcon { glyph: Glyphs.refreshCw; shown: root.icons }
        onTapped: root.model.runFullSync()
    }
    SettingsNavRow {
        objectName: "traktDisconnectRow"
        Layout.fillWidth: true
        visible: root.view === ServiceSectionModel.View.connected
        title: AppLocalizations.disconnectTrakt
        enabled: root.model.disconnectEnabled
        trailing: ServiceRowIcon { glyph: Glyphs.logOut; shown: root.icons }
        onTapped: root.model.requestDisconnect()
    }
    SettingsToggleRow {
        objectName: "traktAutoSyncRow"
        Layout.fillWidth: true
        visible: root.view === ServiceSectionModel.View.connected
        title: AppLocalizations.traktAutoSync
        subtitle: AppLocalizations.traktAutoSyncSubtitle
        value: root.model.autoSync
        enabled: root.model.autoSyncEnabled
        onToggled: (value) => root.model.setAutoSync(value)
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
                objectName: "traktDisconnectDialog"
                title: AppLocalizations.disconnectTrakt
                text: AppLocalizations.disconnectTraktConfirm
                Component.onCompleted: Qt.callLater(confirm.open)
                onRejected: root.model.answerDisconnect(false)
                onAccepted: root.model.answerDisconnect(true)
                actions: [
                    OmbrixTextButton {
                        objectName: "traktDisconnectCancel"
                        text: AppLocalizations.cancel
                        onClicked: confirm.reject()
                    },
                    OmbrixFilledButton {
                        objectName: "traktDisconnectConfirm"
                        text: AppLocalizations.confirm
                        onClicked: confirm.accept()
                    }
                ]
            }
        }
    }
}
