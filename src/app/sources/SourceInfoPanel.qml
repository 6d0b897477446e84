pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Sources

// What a source card's expanded panel and the source information sheet
// show of a source (`card`, a map of SourcesPageModel.cardOf): its refresh
// schedule, its content counts (with the legend when the provider counted
// too), then its Xtream account (a spinner while it loads, its rows, or why
// it is missing) or the note that only Xtream sources have one.
ColumnLayout {
    id: root
    // A map of SourcesPageModel.cardOf, so a var.
    required property var card
    spacing: 0
    SourceDetailRow {
        Layout.fillWidth: true
        label: AppLocalizations.autoSyncToggleTitle
        value: root.card.scheduleSummary
    }
    SourceContentCountLegend {
        visible: root.card.showLegend
        Layout.fillWidth: true
        topSpacing: 6
    }
    Repeater {
        model: root.card.countRows
        delegate: SourceDetailRow {
            // A {label, value} map of the card, so a var.
            required property var modelData
            Layout.fillWidth: true
            label: modelData.label
            value: modelData.value
        }
    }
    OmbrixCircularProgress {
        visible: root.card.accountState === SourceCardList.Loading
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 24
        implicitWidth: 20
        implicitHeight: 20
    }
    Rectangle {
        visible: root.card.accountState === SourceCardList.Loaded
        Layout.fillWidth: true
        Layout.topMargin: 12
        Layout.bottomMargin: 11
        height: 1
        color: Theme.hairline
    }
    Repeater {
        model: root.card.accountRows
        delegate: SourceDetailRow {
            // A {label, value, tone} map of the card, so a var.
            required property var modelData
            Layout.fillWidth: true
            label: modelData.label
            value: modelData.value
            tone: modelData.tone
        }
    }
    Text {
        Layout.fillWidth: true
        Layout.topMargin: 12
        horizontalAlignment: Text.AlignLeft
        visible: root.card.accountState === SourceCardList.Failed || (root.card.m3uNote || "").length > 0
        text: root.card.accountState === SourceCardList.Failed ? root.card.accountError : (root.card.m3uNote || "")
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 13 * Theme.textScale
        color: Theme.faintText
    }
}
