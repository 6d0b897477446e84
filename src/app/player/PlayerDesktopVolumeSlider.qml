import QtQuick
import Ombrix.Runtime
import Ombrix.Domain
import Ombrix.Kit

// The vertical volume slider at the player's right edge: the pill gauge
// filled from the bottom, the speaker (crossed out at exactly 0) and the
// level in percent. A press or drag sets the level where the pointer is
// (the top full, the bottom empty); it shows the engine's own level.
Item {
    id: slider
    required property PlayerInput input
    readonly property real level: slider.input.volumeLevel

    implicitWidth: 44
    implicitHeight: 160
    Accessible.role: Accessible.Slider
    Accessible.name: PlayerViewRules.volumeLabel(slider.level)

    Rectangle {
        anchors.fill: parent
        radius: 22
        color: "#66000000"
    }
    Column {
        anchors.centerIn: parent
        spacing: 6
        // The pill gauge.
        Item {
            id: gauge
            anchors.horizontalCenter: parent.horizontalCenter
            width: 28
            height: 104
            readonly property real inset: 0.1 * gauge.width
            readonly property real fill: (gauge.height - 2 * gauge.inset) * Math.max(0, Math.min(1, slider.level))
            Rectangle {
                anchors.fill: parent
                radius: gauge.width / 2
                color: "#66000000"
            }
            Rectangle {
                anchors.fill: parent
                anchors.margins: gauge.inset
                radius: width / 2
                color: "#26FFFFFF"
            }
            Rectangle {
                objectName: "volumeGaugeFill"
                visible: gauge.fill > 0
                x: gauge.inset
                y: gauge.height - gauge.inset - gauge.fill
                width: gauge.width - 2 * gauge.inset
                height: gauge.fill
                radius: width / 2
                color: Theme.primary
            }
        }
        OmbrixIcon {
            objectName: "volumeIcon"
            anchors.horizontalCenter: parent.horizontalCenter
            glyph: PlayerViewRules.volumeMuted(slider.level) ? PlayerGlyphs.volumeMuted : PlayerGlyphs.volume
            size: 16
            color: "white"
        }
        Text {
            objectName: "volumeLabel"
            anchors.horizontalCenter: parent.horizontalCenter
            text: PlayerViewRules.volumeLabel(slider.level)
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 11
            font.weight: Font.Bold
        }
    }
    MouseArea {
        objectName: "volumeSliderArea"
        anchors.fill: parent
        preventStealing: true
        onPressed: (mouse) => slider.input.setVolumeLevel(PlayerViewRules.volumeLevelAt(mouse.y, slider.height))
        onPositionChanged: (mouse) => {
            if (pressed)
                slider.input.setVolumeLevel(PlayerViewRules.volumeLevelAt(mouse.y, slider.height))
        }
    }
}
