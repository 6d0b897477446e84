import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Sync

// The progress block of a source tile in the settings while the backend
// syncs the source: "Step 2/4", the step's label, the bar and the counts.
// Set the source's `phase`, `current` and `total` (-1: none).
Item {
    id: root
    property alias phase: figures.phase
    property double current: -1
    property double total: -1
    readonly property SyncProgressViewModel figures: figures

    implicitHeight: column.implicitHeight + 32
    implicitWidth: 320

    SyncProgressViewModel {
        id: figures
        current: root.current
        total: root.total
    }

    Column {
        id: column
        x: 16
        y: 16
        width: root.width - 32
        spacing: 0

        Text {
            objectName: "syncStepIndicator"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: figures.stepIndicator
            textFormat: Text.PlainText
            font: Theme.labelMedium.font
            color: Theme.primary
        }
        Item { width: 1; height: 4 }
        Text {
            objectName: "syncStepLabel"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: figures.stepLabel
            textFormat: Text.PlainText
            font: Theme.titleMedium.font
            color: Theme.text
        }
        Item { width: 1; height: 16 }
        OmbrixLinearProgress {
            objectName: "syncStepBar"
            width: parent.width
            minimumHeight: 6
            height: 6
            determinate: figures.determinate
            value: figures.fraction
        }
        Item { width: 1; height: figures.countsText.length > 0 ? 8 : 0 }
        Text {
            objectName: "syncStepCounts"
            width: parent.width
            visible: figures.countsText.length > 0
            horizontalAlignment: Text.AlignHCenter
            text: figures.countsText
            textFormat: Text.PlainText
            font: Theme.bodySmall.font
            color: Theme.mutedText
        }
    }
}
