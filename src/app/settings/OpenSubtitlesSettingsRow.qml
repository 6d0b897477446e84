import QtQuick
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Settings

// The OpenSubtitles row of the outside services: "Connect" (with the free
// quota's note and a chevron) opens the connect dialog; "Disconnect" (with
// the account's kind and a button) asks first. Enter or a click activates.
ColumnLayout {
    id: root
    property AppContent content: StartupGate.content as AppContent
    // The row's state (made over the application's content unless given).
    property OpenSubtitlesSettingsSection section: OpenSubtitlesSettingsSection {
        content: root.content
    }
    spacing: 0

    SettingsNavRow {
        id: row
        objectName: "openSubtitlesRow"
        Layout.fillWidth: true
        title: root.section.title
        subtitle: root.section.subtitle
        // A chevron while signed out, the disconnect button while connected.
        trailing: Item {
            implicitWidth: root.section.connected ? disconnectButton.implicitWidth : chevron.implicitWidth
            implicitHeight: root.section.connected ? disconnectButton.implicitHeight : chevron.implicitHeight
            SettingsChevron {
                id: chevron
                anchors.centerIn: parent
                visible: !root.section.connected
            }
            OmbrixIconButton {
                id: disconnectButton
                objectName: "openSubtitlesDisconnectButton"
                anchors.centerIn: parent
                visible: root.section.connected
                glyph: Glyphs.logOut
                label: AppLocalizations.openSubtitlesDisconnect
                onClicked: root.section.activate()
            }
        }
        onTapped: root.section.activate()
    }

    Loader {
        active: root.section.connectDialog !== null
        // The dialogs are popups: an item holds each.
        sourceComponent: Item {
            OpenSubtitlesConnectDialog {
                model: root.section.connectDialog
                onClosed: root.section.closeConnectDialog()
            }
        }
    }

    Loader {
        active: root.section.confirmingDisconnect
        sourceComponent: Item {
            OmbrixAlertDialog {
                id: confirm
                objectName: "openSubtitlesDisconnectDialog"
                title: AppLocalizations.openSubtitlesDisconnect
                text: AppLocalizations.openSubtitlesDisconnectConfirm
                Component.onCompleted: Qt.callLater(confirm.open)
                onRejected: root.section.answerDisconnect(false)
                onAccepted: root.section.answerDisconnect(true)
                actions: [
                    OmbrixTextButton {
                        objectName: "openSubtitlesDisconnectCancel"
                        text: AppLocalizations.cancel
                        onClicked: confirm.reject()
                    },
                    OmbrixFilledButton {
                        objectName: "openSubtitlesDisconnectConfirm"
                        text: AppLocalizations.confirm
                        onClicked: confirm.accept()
                    }
                ]
            }
        }
    }
}
