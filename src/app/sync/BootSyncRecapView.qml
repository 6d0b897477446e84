pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Sync

// The end of a foreground start-up gate with failures: a badge, the title
// and subtitle, one row per source and "Continue" (focused at once), which
// removes the recap and with it the cover.
FocusScope {
    id: view
    required property BootSyncGateModel model

    Rectangle { anchors.fill: parent; color: Theme.background }

    Flickable {
        id: scroll
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight + 48)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            width: Math.min(460, scroll.width - 64)
            x: (scroll.width - width) / 2
            y: Math.max(24, (scroll.height - implicitHeight) / 2)

            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 88
                height: 88
                radius: 44
                color: Qt.rgba(Theme.danger.r, Theme.danger.g, Theme.danger.b, 0.12)
                OmbrixIcon {
                    anchors.centerIn: parent
                    size: 44
                    glyph: Glyphs.triangleAlert
                    color: Theme.danger
                }
            }
            Item { width: 1; height: 32 }
            Text {
                objectName: "syncRecapTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: AppLocalizations.syncStageRecapTitle
                textFormat: Text.PlainText
                font.family: Theme.headlineSmall.font.family
                font.pointSize: Theme.headlineSmall.font.pointSize
                font.weight: Font.ExtraBold
                font.letterSpacing: -0.4
                color: Theme.text
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Item { width: 1; height: 12 }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: AppLocalizations.syncStageRecapSubtitle
                textFormat: Text.PlainText
                font: Theme.bodyMedium.font
                color: Theme.mutedText
            }
            Item { width: 1; height: 32 }
            Repeater {
                model: view.model.rows
                delegate: SyncResultRow {
                    required property syncResultRow modelData
                    width: column.width
                    result: modelData
                }
            }
            Item { width: 1; height: 32 }
            OmbrixFilledButton {
                id: continueButton
                objectName: "syncRecapContinue"
                width: parent.width
                topPadding: 14
                bottomPadding: 14
                font.pixelSize: 16
                font.weight: Font.Bold
                text: AppLocalizations.syncStageRecapContinue
                focus: true
                onClicked: view.model.continueFromRecap()
            }
        }
    }
}
