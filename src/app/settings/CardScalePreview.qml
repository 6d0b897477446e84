pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// Five placeholder cards at the given card scale, as the catalogue rows
// draw them: a 2:3 poster with a centred icon and a title bar under it.
Item {
    id: root
    property real cardScale: 1
    // The window's width the card width follows.
    property real windowWidth: width
    readonly property real cardWidth: Responsive.cardWidth(root.windowWidth, root.cardScale)
    readonly property list<real> barFactors: [0.6, 0.75, 0.9, 0.6, 0.75]

    objectName: "cardScalePreview"
    implicitHeight: root.cardWidth * 1.5 + 28
    clip: true

    Row {
        spacing: 8
        Repeater {
            model: root.barFactors
            delegate: Column {
                id: card
                required property real modelData
                spacing: 4
                Rectangle {
                    width: root.cardWidth
                    height: root.cardWidth * 1.5
                    radius: Theme.radiusMedium
                    color: Theme.raised
                    OmbrixIcon {
                        anchors.centerIn: parent
                        glyph: Glyphs.film
                        size: root.cardWidth / 4
                        color: Theme.faintText
                    }
                }
                Rectangle {
                    width: root.cardWidth * card.modelData
                    height: 10
                    radius: Theme.radiusSmall
                    color: Theme.raised
                }
            }
        }
    }
}
