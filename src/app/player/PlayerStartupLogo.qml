import QtQuick
import Ombrix.Kit

// The mark over the video until playback starts: it pulses between full size
// and 88 % while waiting and shown (an error over it or a minimised window
// stops the pulse), then shrinks and fades within 200 ms.
Rectangle {
    id: logo
    required property bool playbackStarted
    property bool reducedMotion: false
    property real reveal: 0
    property real bounce: 0

    color: "black"
    opacity: 1 - reveal

    onPlaybackStartedChanged: {
        if (!playbackStarted) return
        if (reducedMotion) reveal = 1
        else revealAnimation.start()
    }
    Component.onCompleted: if (playbackStarted) reveal = 1

    SequentialAnimation on bounce {
        running: logo.visible && KitStyle.windowShown && !logo.playbackStarted && !logo.reducedMotion
                 && logo.reveal < 1
        loops: Animation.Infinite
        NumberAnimation { to: 1; duration: 700; easing.type: Easing.InOutCubic }
        NumberAnimation { to: 0; duration: 700; easing.type: Easing.InOutCubic }
    }
    NumberAnimation {
        id: revealAnimation
        target: logo
        property: "reveal"
        to: 1
        duration: 200
        easing.type: Easing.InCubic
    }

    Canvas {
        id: mark
        anchors.centerIn: parent
        width: 96
        height: 96
        scale: (1 - logo.bounce * 0.12) * (1 - logo.reveal)
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.fillStyle = "#254EBD"
            ctx.beginPath()
            ctx.arc(48, 48, 46, 0, 2 * Math.PI)
            ctx.fill()
            ctx.fillStyle = "white"
            ctx.beginPath()
            ctx.moveTo(38, 28)
            ctx.lineTo(70, 48)
            ctx.lineTo(38, 68)
            ctx.closePath()
            ctx.fill()
        }
    }
}
