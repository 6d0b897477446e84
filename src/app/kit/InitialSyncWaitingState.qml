pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// The card the home tab shows while the first sync fills the catalogue: a
// bubble, the title, the rotating message, three pulsing dots and the
// status pills. Its texts are the model's (fixed French texts).
Flickable {
    id: root
    property bool contentSyncing: false
    property bool tmdbSyncing: false
    readonly property real inset: SkeletonLayout.horizontalPadding(root.width, FocusToolkit.tv)

    contentWidth: width
    contentHeight: Math.max(height + 1, card.height + 120 + 140)
    boundsBehavior: Flickable.DragOverBounds

    InitialSyncWaitingModel {
        id: waiting
        contentSyncing: root.contentSyncing
        tmdbSyncing: root.tmdbSyncing
    }

    Rectangle {
        id: card
        objectName: "initialSyncWaitingCard"
        y: 120
        width: Math.min(560, root.width - 2 * root.inset)
        x: (root.width - width) / 2
        height: body.implicitHeight + 64
        radius: 28
        border.color: Theme.hairline
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0.0; color: Theme.surfaceContainer }
            GradientStop { position: 1.0; color: Theme.surfaceContainerHighest }
        }

        Column {
            id: body
            y: 32
            x: 24
            width: card.width - 48
            spacing: 16

            Rectangle {
                id: bubble
                anchors.horizontalCenter: parent.horizontalCenter
                width: 92
                height: 92
                radius: 46
                scale: 1.06
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0.0; color: Theme.primary }
                    GradientStop { position: 1.0; color: Theme.secondary }
                }
                NumberAnimation on scale {
                    from: 0.94
                    to: 1.06
                    duration: KitStyle.reducedMotion ? 0 : 1400
                    easing.type: Easing.InOutQuad
                }
                OmbrixIcon {
                    anchors.centerIn: parent
                    glyph: waiting.glyph
                    size: 40
                    color: Theme.onPrimary
                }
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: waiting.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Theme.headlineSmall.font.family
                font.pointSize: Theme.headlineSmall.font.pointSize
                font.weight: Font.ExtraBold
                font.letterSpacing: -0.3
                color: Theme.text
            }
            Text {
                id: message
                objectName: "initialSyncWaitingMessage"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: waiting.message
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.bodyLarge.font
                lineHeight: 1.45
                color: Theme.onSurfaceVariant
                onTextChanged: if (!KitStyle.reducedMotion) change.restart()
                SequentialAnimation {
                    id: change
                    ParallelAnimation {
                        NumberAnimation { target: message; property: "opacity"; from: 0; to: 1; duration: 300 }
                        NumberAnimation { target: slide; property: "y"; from: message.height * 0.08; to: 0; duration: 300 }
                    }
                }
                transform: Translate { id: slide }
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 10
                WaitingPulseDot { tint: Theme.primary; delay: 0 }
                WaitingPulseDot { tint: Theme.secondary; delay: 150 }
                WaitingPulseDot { tint: Theme.tertiary; delay: 300 }
            }
            // The pills, centred: on one line when they fit, else one
            // centred pill per line; 8 apart both ways.
            Item {
                id: pillBox
                readonly property real gap: 8
                readonly property real lineWidth: pillBox.widthBefore(pills.count) - (pills.count > 0 ? pillBox.gap : 0)
                readonly property bool oneLine: pillBox.lineWidth <= pillBox.width
                readonly property real pillHeight: pills.count > 0 && pills.itemAt(0) ? pills.itemAt(0).implicitHeight : 0
                // The width of the pills before `index`, each with its gap.
                function widthBefore(index: int): real {
                    let sum = 0;
                    for (let i = 0; i < index && i < pills.count; ++i) {
                        const pill = pills.itemAt(i);
                        if (pill) sum += pill.implicitWidth + pillBox.gap;
                    }
                    return sum;
                }
                width: parent.width
                height: pills.count === 0 ? 0
                      : pillBox.oneLine ? pillBox.pillHeight
                      : pills.count * pillBox.pillHeight + (pills.count - 1) * pillBox.gap
                Repeater {
                    id: pills
                    model: waiting.pills
                    WaitingStatusPill {
                        required property var modelData  // a {glyph, text, secondary} map of the model
                        required property int index
                        glyph: modelData.glyph
                        text: modelData.text
                        tint: modelData.secondary ? Theme.secondary : Theme.primary
                        width: Math.min(implicitWidth, pillBox.width)
                        x: pillBox.oneLine ? (pillBox.width - pillBox.lineWidth) / 2 + pillBox.widthBefore(index)
                                           : (pillBox.width - width) / 2
                        y: pillBox.oneLine ? 0 : index * (pillBox.pillHeight + pillBox.gap)
                    }
                }
            }
        }
    }
}
