import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Sync

// The first import's progress page: "Preparing your library" over the
// message (announced when it changes), a pill-shaped bar (running without
// a progress value) and a row with the detail and the percentage.
FirstSetupLibraryPage {
    id: root
    property string message
    // A number (limited to 0..1 when shown) or undefined: the bar runs. A
    // var, as QML has no optional real.
    property var progress: undefined
    property string detail
    readonly property FirstSetupLibraryProgressModel figures: figures

    heading: AppLocalizations.firstSetupPreparingLibrary

    FirstSetupLibraryProgressModel {
        id: figures
        progress: root.progress
        detail: root.detail
    }

    Text {
        objectName: "firstSetupProgressMessage"
        text: root.message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Theme.bodyMedium.font
        color: Theme.text
        Accessible.role: Accessible.AlertMessage
        Accessible.name: root.message
    }
    Item { height: 16 }
    OmbrixLinearProgress {
        objectName: "firstSetupProgressBar"
        minimumHeight: 4
        height: 4
        determinate: figures.determinate
        value: figures.value
        valueLabel: figures.percentText
    }
    Item { height: figures.showsFooter ? 12 : 0 }
    // The detail at the start, the percentage at the end; the detail wraps.
    Item {
        objectName: "firstSetupProgressFooter"
        visible: figures.showsFooter
        height: visible ? Math.max(detailText.height, percent.height) : 0
        Text {
            id: detailText
            objectName: "firstSetupProgressDetail"
            anchors.left: parent.left
            visible: root.detail.length > 0
            width: parent.width - (percent.visible ? percent.implicitWidth + 16 : 0)
            text: root.detail
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.bodySmall.font
            color: Theme.mutedText
        }
        Text {
            id: percent
            objectName: "firstSetupProgressPercent"
            anchors.right: parent.right
            visible: figures.percentText.length > 0
            text: figures.percentText
            textFormat: Text.PlainText
            font: Theme.bodySmall.font
            color: Theme.mutedText
            Accessible.ignored: true
        }
    }
}
