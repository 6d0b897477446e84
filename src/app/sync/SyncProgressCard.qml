import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Sync

// The compact sync progress card: a round indicator (or the finished icon)
// beside a title and a subtitle. `progress` is a number 0..1 or undefined
// (an indeterminate ring); `approximate` marks the percentage an estimate.
// In TV mode the card is 288 wide with a 40 slot and a 10-point percentage.
Rectangle {
    id: card
    readonly property bool tv: FocusToolkit.tv
    property string title
    property string subtitle
    // var: a number or undefined, as QML has no optional real.
    property var progress: undefined
    property bool complete: false
    property bool failed: false
    property bool approximate: false
    readonly property SyncProgressCardFigures figures: figures
    readonly property int motion: KitStyle.reducedMotion ? 0 : 400
    readonly property color accent: figures.accent === SyncProgressCardFigures.Error ? Theme.error
                                    : figures.accent === SyncProgressCardFigures.Success ? Theme.success
                                    : Theme.primary
    // The value shown, moving from the previous progress to the new one.
    property real shownValue: figures.value
    Behavior on shownValue { NumberAnimation { duration: card.motion; easing.type: Easing.OutCubic } }

    SyncProgressCardFigures {
        id: figures
        progress: card.progress
        approximate: card.approximate
        complete: card.complete
        failed: card.failed
    }

    width: card.tv ? 288 : 260
    implicitHeight: row.implicitHeight + 20
    height: implicitHeight
    radius: 16
    color: Qt.rgba(Theme.raised.r, Theme.raised.g, Theme.raised.b, 0.96)
    border.width: 1
    border.color: Theme.hairline
    Behavior on height { NumberAnimation { duration: card.motion; easing.type: Easing.OutCubic } }
    Accessible.role: Accessible.AlertMessage
    Accessible.name: card.title + ". " + card.subtitle

    // The shadow: black at 28 %, 8 down, softened.
    Rectangle {
        z: -1
        x: 0
        y: 8
        width: parent.width
        height: parent.height
        radius: parent.radius
        color: Qt.rgba(0, 0, 0, 0.28)
        opacity: 0.6
    }

    Row {
        id: row
        x: 14
        y: 10
        width: parent.width - 28
        spacing: 12

        Item {
            id: slot
            width: card.tv ? 40 : 36
            height: card.tv ? 40 : 36

            OmbrixCircularProgress {
                objectName: "syncCardRing"
                anchors.fill: parent
                opacity: figures.finished ? 0 : 1
                scale: figures.finished ? 0.8 : 1
                visible: opacity > 0
                determinate: figures.determinate
                value: card.shownValue
                strokeWidth: 2.5
                roundCap: true
                color: card.accent
                trackColor: Theme.raisedHigh
                Behavior on opacity { NumberAnimation { duration: card.motion } }
                Behavior on scale { NumberAnimation { duration: card.motion; easing.type: Easing.OutCubic } }
            }
            Text {
                objectName: "syncCardPercent"
                anchors.centerIn: parent
                visible: !figures.finished && figures.determinate
                text: figures.percentText(card.shownValue)
                textFormat: Text.PlainText
                // Tabular figures, so that the percentage does not jump.
                font.family: "PlusJakartaSansTabular"
                font.pixelSize: card.tv ? 10 : 9
                font.bold: true
                color: Theme.text
            }
            OmbrixIcon {
                objectName: "syncCardIcon"
                anchors.centerIn: parent
                visible: figures.finished
                size: 32
                glyph: figures.glyph
                color: card.accent
                scale: visible ? 1 : 0.8
                Behavior on scale { NumberAnimation { duration: card.motion; easing.type: Easing.OutCubic } }
            }
        }
        Column {
            width: row.width - slot.width - row.spacing
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                objectName: "syncCardTitle"
                width: parent.width
                text: card.title
                textFormat: Text.PlainText
                font: Theme.labelLarge.font
                maximumLineCount: 1
                elide: Text.ElideRight
                color: Theme.text
            }
            Text {
                id: subtitleText
                objectName: "syncCardSubtitle"
                width: parent.width
                text: card.subtitle
                textFormat: Text.PlainText
                font: Theme.labelSmall.font
                wrapMode: Text.Wrap
                maximumLineCount: figures.subtitleLines
                elide: Text.ElideRight
                color: card.complete ? card.accent : Theme.mutedText
                // A new text fades in while sliding up from 30 % of its height.
                onTextChanged: subtitleIn.restart()
                transform: Translate { id: subtitleSlide }
                ParallelAnimation {
                    id: subtitleIn
                    NumberAnimation { target: subtitleText; property: "opacity"; from: 0; to: 1; duration: card.motion }
                    NumberAnimation { target: subtitleSlide; property: "y"; from: 0.3 * 14; to: 0; duration: card.motion; easing.type: Easing.OutCubic }
                }
            }
        }
    }
}
