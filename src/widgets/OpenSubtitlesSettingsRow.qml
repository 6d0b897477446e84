import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Ombrix.Core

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

    T.ItemDelegate {
        id: row
        objectName: "openSubtitlesRow"
        Layout.fillWidth: true
        implicitHeight: Math.max(56, implicitContentHeight + topPadding + bottomPadding)
        padding: 16
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        Accessible.name: root.section.title
        Accessible.description: root.section.subtitle
        Keys.onReturnPressed: root.section.activate()
        Keys.onEnterPressed: root.section.activate()
        onClicked: root.section.activate()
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
                spacing: 4
                Text {
                    objectName: "openSubtitlesRowTitle"
                    Layout.fillWidth: true
                    text: root.section.title
                    textFormat: Text.PlainText
                    font.family: Theme.titleMedium.font.family
                    font.pixelSize: Theme.titleMedium.font.pixelSize
                    font.weight: Font.DemiBold
                    color: Theme.text
                }
                Text {
                    objectName: "openSubtitlesRowSubtitle"
                    Layout.fillWidth: true
                    text: root.section.subtitle
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Theme.bodySmall.font
                    color: Theme.mutedText
                }
            }
            OmbrixIcon {
                visible: !root.section.connected
                glyph: Glyphs.chevronRight
                mirrored: true
                size: 20
                color: Theme.mutedText
            }
            OmbrixIconButton {
                objectName: "openSubtitlesDisconnectButton"
                visible: root.section.connected
                glyph: Glyphs.logOut
                label: AppLocalizations.openSubtitlesDisconnect
                onClicked: root.section.activate()
            }
        }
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
