import QtQuick
import QtQuick.Shapes
import Ombrix.Runtime
import Ombrix.Kit

// The loading view: centred, a card holding a turning ring (with an optional
// glyph inside), a title, an optional subtitle and three pulsing dots. One
// repeating animation drives the ring and the dots.
Item {
    id: root
    property string title
    property string subtitle
    property string glyph
    property bool compact: false
    // Callers give 32 all round for the full form, 20 × 16 for the compact one.
    property real horizontalPadding: root.compact ? 20 : 32
    property real verticalPadding: root.compact ? 16 : 32

    implicitWidth: card.width + 2 * root.horizontalPadding
    implicitHeight: card.height + 2 * root.verticalPadding

    LoadingStateLogic {
        id: logic
        compact: root.compact
    }

    // The animation's value: 0 → 1 over one period, repeating.
    property real phase: 0
    NumberAnimation on phase {
        running: root.visible && KitStyle.windowShown && !KitStyle.reducedMotion
        from: 0
        to: 1
        duration: logic.period
        loops: Animation.Infinite
    }

    Rectangle {
        id: card
        anchors.centerIn: parent
        width: Math.min(logic.maxCardWidth, root.width - 2 * root.horizontalPadding)
        height: column.implicitHeight + 2 * logic.innerPadding
        radius: logic.cardRadius
        color: Theme.card
        border.color: Theme.hairline
        border.width: 1

        Column {
            id: column
            anchors.centerIn: parent
            width: parent.width - 2 * logic.innerPadding

            Item {
                id: ring
                anchors.horizontalCenter: parent.horizontalCenter
                width: logic.ringSize
                height: logic.ringSize

                Shape {
                    id: arcs
                    anchors.fill: parent
                    rotation: 360 * root.phase
                    readonly property real radius: (width - logic.ringStroke) / 2
                    ShapePath {
                        strokeColor: Theme.strongOutline
                        strokeWidth: logic.ringStroke
                        fillColor: "transparent"
                        PathAngleArc {
                            centerX: arcs.width / 2
                            centerY: arcs.height / 2
                            radiusX: arcs.radius
                            radiusY: arcs.radius
                            startAngle: 0
                            sweepAngle: 360
                        }
                    }
                    ShapePath {
                        strokeColor: Theme.primary
                        strokeWidth: logic.ringStroke
                        fillColor: "transparent"
                        capStyle: ShapePath.RoundCap
                        PathAngleArc {
                            centerX: arcs.width / 2
                            centerY: arcs.height / 2
                            radiusX: arcs.radius
                            radiusY: arcs.radius
                            startAngle: logic.arcStart
                            sweepAngle: logic.arcSweep
                        }
                    }
                }
                OmbrixIcon {
                    anchors.centerIn: parent
                    visible: root.glyph.length > 0
                    glyph: root.glyph
                    size: logic.ringIconSize
                    color: Theme.primary
                }
            }
            Item { width: 1; height: logic.spaceBelowRing }
            Text {
                objectName: "loadingStateTitle"
                width: parent.width
                text: root.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                font.family: Theme.titleLarge.font.family
                font.pointSize: Theme.titleLarge.font.pointSize
                font.weight: Font.Bold
                font.letterSpacing: -0.3
                color: Theme.text
                Accessible.role: Accessible.StaticText
                Accessible.name: root.title
            }
            Item { width: 1; height: 8; visible: root.subtitle.length > 0 }
            Text {
                visible: root.subtitle.length > 0
                width: parent.width
                text: root.subtitle
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                font: Theme.bodyMedium.font
                lineHeight: 1.45
                color: Theme.mutedText
            }
            Item { width: 1; height: logic.spaceAboveDots }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 8
                Repeater {
                    model: 3
                    Rectangle {
                        required property int index
                        width: 8
                        height: 8
                        radius: 4
                        color: Theme.primary
                        opacity: logic.dotOpacity(index, root.phase)
                        scale: logic.dotScale(index, root.phase)
                    }
                }
            }
        }
    }
}
