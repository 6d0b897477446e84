import QtQuick
import Ombrix.Domain
import Ombrix.Kit

// The badge of a double-click seek run: the direction's symbol over
// "+20 s" or "-30 s", cross-fading in 140 ms at every change (at once with
// reduced motion). Announced as a live region with `label`.
Item {
    id: feedback
    required property int seconds
    required property string text
    required property string label
    property bool reducedMotion: false

    implicitWidth: Math.max(96, content.implicitWidth + 32)
    implicitHeight: Math.max(96, content.implicitHeight + 32)
    Accessible.role: Accessible.StaticText
    Accessible.name: feedback.label

    Rectangle {
        id: badge
        anchors.fill: parent
        radius: width / 2
        color: "#B3000000"
        Accessible.ignored: true
        Column {
            id: content
            anchors.centerIn: parent
            spacing: 4
            OmbrixIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                glyph: feedback.seconds > 0 ? PlayerGlyphs.seekForward : PlayerGlyphs.seekBackward
                size: 28
                color: "white"
            }
            Text {
                objectName: "seekFeedbackText"
                anchors.horizontalCenter: parent.horizontalCenter
                text: feedback.text
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 15
                font.weight: Font.Bold
                font.family: PlayerViewRules.tabularFamily
            }
        }
    }
    onSecondsChanged: {
        if (feedback.reducedMotion)
            return
        badge.opacity = 0
        badge.scale = 0.88
        appear.restart()
    }
    ParallelAnimation {
        id: appear
        NumberAnimation { target: badge; property: "opacity"; to: 1; duration: 140; easing.type: Easing.OutCubic }
        NumberAnimation { target: badge; property: "scale"; to: 1; duration: 140; easing.type: Easing.OutCubic }
    }
}
