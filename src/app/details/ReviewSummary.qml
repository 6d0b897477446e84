pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Details

// The community summary: the average with its stars and count beside (or,
// in under 280 pixels or above text scale 1.5, above) the five bars of the
// star values 5 to 1; only "No ratings yet" without an average.
Item {
    id: root
    property bool hasAverage: false
    property real average: 0
    property string averageText
    property string countText
    // The shares of the star values 5, 4, 3, 2, 1 (0 … 1).
    property list<real> shares: [0, 0, 0, 0, 0]
    readonly property bool stacked: OmbrixPointStyle.summaryStacked(root.width, Theme.textScale)
    implicitHeight: (root.hasAverage ? grid.implicitHeight : none.implicitHeight) + 4

    Text {
        id: none
        objectName: "reviewSummaryEmpty"
        y: 4
        visible: !root.hasAverage
        text: AppLocalizations.opNoRatings
        textFormat: Text.PlainText
        font: Theme.bodySmall.font
        color: Theme.onSurfaceVariant
    }

    GridLayout {
        id: grid
        objectName: root.stacked ? "reviewSummaryStacked" : "reviewSummarySideBySide"
        visible: root.hasAverage
        y: 4
        width: root.width
        columns: root.stacked ? 1 : 2
        columnSpacing: 24
        rowSpacing: 16

        Column {
            Layout.fillWidth: !root.stacked
            Layout.preferredWidth: root.stacked ? -1 : 4
            Layout.alignment: root.stacked ? Qt.AlignLeft : Qt.AlignVCenter
            spacing: 0
            Row {
                spacing: 0
                Text {
                    id: averageLabel
                    objectName: "reviewSummaryAverage"
                    text: root.averageText
                    textFormat: Text.PlainText
                    font.family: Theme.headlineLarge.font.family
                    font.pointSize: Theme.headlineLarge.font.pointSize
                    font.weight: Font.Bold
                    font.letterSpacing: -1
                    color: Theme.onSurface
                }
                Text {
                    anchors.baseline: averageLabel.baseline
                    text: " / 5"
                    textFormat: Text.PlainText
                    font: Theme.bodyMedium.font
                    color: Theme.onSurfaceVariant
                }
            }
            Item { width: 1; height: 4 }
            ReviewStars { value: root.average; starSize: 16 }
            Item { width: 1; height: 6 }
            Text {
                text: root.countText
                textFormat: Text.PlainText
                font: Theme.bodySmall.font
                color: Theme.onSurfaceVariant
            }
        }
        Column {
            Layout.fillWidth: true
            Layout.preferredWidth: root.stacked ? -1 : 5
            Layout.alignment: Qt.AlignVCenter
            Repeater {
                model: 5
                delegate: Item {
                    id: bar
                    required property int index
                    width: parent.width
                    height: Math.max(digit.implicitHeight, 4) + 6
                    Text {
                        id: digit
                        anchors.verticalCenter: parent.verticalCenter
                        text: String(5 - bar.index)
                        textFormat: Text.PlainText
                        font: Theme.labelSmall.font
                        color: Theme.onSurfaceVariant
                    }
                    OmbrixLinearProgress {
                        objectName: "reviewSummaryBar" + (5 - bar.index)
                        anchors.verticalCenter: parent.verticalCenter
                        x: digit.width + 8
                        width: parent.width - x
                        determinate: true
                        value: root.shares[bar.index]
                        minimumHeight: 4
                        color: Theme.primary
                        backgroundColor: Theme.surfaceContainerHighest
                    }
                }
            }
        }
    }
}
