import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Sync

// One stage of the ladder (a row of SyncStageRows): its icon, its label
// styled by status and, while active, the sub-line and a thin bar. The row enters `entranceDelayMs`
// after it is first shown: it grows from the top, fades in and slides in
// from 15 % of its width to the start.
Item {
    id: row
    // A SyncStageRows.Status.
    required property int status
    required property string label
    required property string glyph
    required property string subLine
    required property bool showsBar
    required property bool determinate
    required property real fraction
    required property int entranceDelayMs
    readonly property bool reducedMotion: KitStyle.reducedMotion
    property real entrance: row.reducedMotion ? 1 : 0

    clip: true
    implicitHeight: content.implicitHeight * row.entrance
    height: implicitHeight
    Behavior on implicitHeight {
        enabled: row.entrance >= 1
        NumberAnimation { duration: row.reducedMotion ? 0 : 200; easing.type: Easing.OutCubic }
    }

    SequentialAnimation {
        running: !row.reducedMotion
        PauseAnimation { duration: row.entranceDelayMs }
        NumberAnimation { target: row; property: "entrance"; from: 0; to: 1; duration: 400; easing.type: Easing.OutCubic }
    }

    Item {
        id: content
        width: row.width
        implicitHeight: Math.max(iconSlot.height, texts.implicitHeight) + 24
        opacity: row.entrance
        x: -(1 - row.entrance) * 0.15 * row.width

        Item {
            id: iconSlot
            y: 12
            width: 28
            height: 28
            OmbrixIcon {
                anchors.centerIn: parent
                size: 22
                glyph: row.glyph
                color: row.status === SyncStageRows.Done ? Theme.success
                       : row.status === SyncStageRows.Error ? Theme.danger
                       : row.status === SyncStageRows.Active ? Theme.primary : Theme.faintText
                opacity: row.status === SyncStageRows.Pending ? 0.35 : 1
                Behavior on opacity { NumberAnimation { duration: row.reducedMotion ? 0 : 250 } }
            }
        }
        Column {
            id: texts
            x: iconSlot.width + 12
            y: 12
            width: content.width - x
            Text {
                objectName: "syncStepRowLabel"
                width: parent.width
                text: row.label
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Theme.bodyMedium.font.family
                font.pixelSize: row.status === SyncStageRows.Active || row.status === SyncStageRows.Error ? 17 : 14
                font.weight: row.status === SyncStageRows.Active || row.status === SyncStageRows.Error ? Font.Bold
                             : row.status === SyncStageRows.Done ? Font.Medium : Font.Normal
                color: row.status === SyncStageRows.Done ? Theme.mutedText
                       : row.status === SyncStageRows.Pending ? Qt.rgba(Theme.faintText.r, Theme.faintText.g, Theme.faintText.b, 0.5)
                       : Theme.text
                Behavior on font.pixelSize { NumberAnimation { duration: row.reducedMotion ? 0 : 250; easing.type: Easing.OutCubic } }
            }
            Item { width: 1; height: row.showsBar && row.subLine.length > 0 ? 2 : 0 }
            Text {
                objectName: "syncStepRowSubLine"
                width: parent.width
                visible: row.showsBar && row.subLine.length > 0
                text: row.subLine
                textFormat: Text.PlainText
                // Tabular figures, so that the counts do not jump.
                font.family: "PlusJakartaSansTabular"
                font.pointSize: Theme.bodySmall.font.pointSize
                color: Theme.faintText
            }
            Item { width: 1; height: row.showsBar ? 6 : 0 }
            OmbrixLinearProgress {
                objectName: "syncStepRowBar"
                width: parent.width
                visible: row.showsBar
                minimumHeight: 3
                height: 3
                determinate: row.determinate
                value: row.fraction
            }
        }
    }
}
