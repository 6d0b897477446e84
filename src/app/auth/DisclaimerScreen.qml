pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App

// The notice every installation accepts once before anything else.
Page {
    id: page
    // The router's entry (a map whose keys differ by route), read as it comes.
    property var entry: ({})
    property RouterModel router
    readonly property AppContent app: StartupGate.content as AppContent
    background: Rectangle { color: Theme.scaffoldBackground }

    component NoticePoint: RowLayout {
        id: point
        required property string text
        property string icon: "\u2022"
        width: parent ? parent.width : 0
        spacing: 12
        Label {
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 2
            Layout.preferredWidth: 18
            text: point.icon
            font.pixelSize: 18
            color: Theme.mutedText
            textFormat: Text.PlainText
        }
        Label {
            Layout.fillWidth: true
            text: point.text
            wrapMode: Text.Wrap
            lineHeight: 1.45
            color: Theme.onSurface
            textFormat: Text.PlainText
        }
    }

    Flickable {
        anchors.fill: parent
        contentHeight: column.height + 64
        clip: true

        Column {
            id: column
            y: 32
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(page.width - 48, 480)
            spacing: 0

            Label {
                text: "Ombrix"
                font.pixelSize: 36
                font.bold: true
                color: Theme.primary
                textFormat: Text.PlainText
            }
            Item { width: 1; height: 24 }
            Label {
                objectName: "disclaimerHeading"
                text: AppLocalizations.welcome
                font.pixelSize: 28
                font.bold: true
                color: Theme.onSurface
                textFormat: Text.PlainText
            }
            Item { width: 1; height: 20 }
            Rectangle {
                width: parent.width
                height: card.height + 36
                radius: 18
                color: Theme.card
                border.color: Theme.hairline
                Column {
                    id: card
                    x: 18
                    y: 18
                    width: parent.width - 36
                    spacing: 14
                    Label {
                        text: AppLocalizations.disclaimerTitle
                        font.pixelSize: 16
                        font.bold: true
                        color: Theme.onSurface
                        textFormat: Text.PlainText
                        Accessible.role: Accessible.Heading
                    }
                    NoticePoint { icon: "\u25B6"; text: AppLocalizations.disclaimerPoint1 }
                    NoticePoint { text: AppLocalizations.disclaimerPoint2 }
                    NoticePoint { text: AppLocalizations.disclaimerPoint3 }
                    NoticePoint { text: AppLocalizations.disclaimerPoint4 }
                }
            }
            Item { width: 1; height: 18 }
            Label {
                width: parent.width
                text: AppLocalizations.disclaimerAcknowledgement
                wrapMode: Text.Wrap
                lineHeight: 1.45
                color: Theme.mutedText
                textFormat: Text.PlainText
            }
            Item { width: 1; height: 18 }
            OmbrixFilledButton {
                objectName: "disclaimerAccept"
                width: parent.width
                text: AppLocalizations.disclaimerAccept
                focus: true
                onClicked: if (page.app) page.app.disclaimer.accept()
            }
        }
    }
}
