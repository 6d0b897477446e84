import QtQuick
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Kit

// The banner of a lapsed Trakt link: a warning, what it means and a
// Reconnect button, in the error-container colours.
Rectangle {
    id: root
    signal reconnect()

    objectName: "traktAuthInvalidBanner"
    implicitWidth: 320
    implicitHeight: layout.implicitHeight + 32
    radius: Theme.radiusMedium
    color: Theme.errorContainer

    RowLayout {
        id: layout
        x: 16
        y: 16
        width: root.width - 32
        spacing: 12
        OmbrixIcon {
            glyph: Glyphs.triangleAlert
            size: 22
            color: Theme.onErrorContainer
            Layout.alignment: Qt.AlignTop
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 6
            Text {
                Layout.fillWidth: true
                text: AppLocalizations.traktAuthInvalidTitle
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Theme.titleMedium.font.family
                font.pointSize: Theme.titleMedium.font.pointSize
                font.weight: Font.DemiBold
                color: Theme.onErrorContainer
            }
            Text {
                Layout.fillWidth: true
                text: AppLocalizations.traktAuthInvalidMessage
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.bodySmall.font
                color: Theme.onErrorContainer
            }
            OmbrixFilledButton {
                id: reconnectButton
                objectName: "traktReconnectButton"
                Layout.topMargin: 4
                text: AppLocalizations.traktReconnect
                tvDialogStyle: true
                foreground: FocusToolkit.tv && reconnectButton.activeFocus ? Theme.primary
                                                                           : reconnectButton.look.foreground
                onClicked: root.reconnect()
            }
        }
    }
}
