pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Sources

// The expiry cards at the top of the home screen: one per source whose
// provider account expires within 30 days or has expired, with the time
// left, the source's name, the renewal hint and "Close" (which hides it for
// good on this device). No height when there is no card.
Item {
    id: root
    property AppContent content: (StartupGate?.content ?? null) as AppContent
    // Replaces the application's model (tests, screenshots).
    property SourceExpirationBannerModel model: ownModel
    // False hides the cards (another tab is shown).
    property bool shown: true

    implicitHeight: root.shown && cards.count > 0 ? column.implicitHeight : 0
    height: implicitHeight
    visible: root.shown && cards.count > 0

    SourceExpirationBannerModel {
        id: ownModel
        content: root.content
    }

    Column {
        id: column
        width: root.width
        topPadding: 12
        spacing: 12
        bottomPadding: 12
        Repeater {
            id: cards
            model: root.model.cards
            delegate: Rectangle {
                id: card
                // A card map of the banner model, so a var.
                required property var modelData
                required property int index
                objectName: "sourceExpirationCard-" + card.index
                x: 16
                width: column.width - 32
                implicitHeight: body.implicitHeight + 32
                height: implicitHeight
                radius: 20
                color: Theme.surfaceContainer
                border.width: 1
                border.color: KitStyle.withAlpha(Theme.warning, 0.22)

                ColumnLayout {
                    id: body
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 16
                    spacing: 6
                    RowLayout {
                        spacing: 8
                        OmbrixIcon {
                            glyph: root.model.glyph
                            size: 18
                            color: Theme.warning
                        }
                        Text {
                            text: AppLocalizations.sourceExpirationTitle
                            textFormat: Text.PlainText
                            font.family: Theme.labelLarge.font.family
                            font.pointSize: Theme.labelLarge.font.pointSize
                            font.bold: true
                            color: Theme.warning
                        }
                    }
                    Text {
                        objectName: "sourceExpirationRemaining-" + card.index
                        Layout.fillWidth: true
                        text: card.modelData.remaining
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.family: Theme.headlineSmall.font.family
                        font.pointSize: Theme.headlineSmall.font.pointSize
                        font.bold: true
                        color: Theme.text
                    }
                    Text {
                        objectName: "sourceExpirationName-" + card.index
                        Layout.fillWidth: true
                        text: card.modelData.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.family: Theme.bodyMedium.font.family
                        font.pointSize: Theme.bodyMedium.font.pointSize
                        font.weight: Font.DemiBold
                        color: Theme.text
                    }
                    Text {
                        Layout.fillWidth: true
                        text: AppLocalizations.sourceRenewalHint
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Theme.bodySmall.font
                        color: Theme.mutedText
                    }
                    OmbrixTextButton {
                        objectName: "sourceExpirationClose-" + card.index
                        Layout.alignment: Qt.AlignRight
                        text: AppLocalizations.close
                        onClicked: root.model.close(card.modelData.sourceId)
                    }
                }
            }
        }
    }
}
