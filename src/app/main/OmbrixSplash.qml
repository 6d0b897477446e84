import QtQuick

// The animated mark over the splash background: the outline is written in
// the first 70 % of 600 ms, then the play triangle fades in.
Rectangle {
    id: splash
    property color splashBackground: "#090A0C"
    property bool reducedMotion: false
    property real progress: reducedMotion ? 1.0 : 0.0

    color: splashBackground

    NumberAnimation on progress {
        running: !splash.reducedMotion && Qt.application.state === Qt.ApplicationActive
        to: 1.0
        duration: 600 * (1.0 - splash.progress)
    }
    onReducedMotionChanged: if (reducedMotion) progress = 1.0
    onProgressChanged: mark.requestPaint()

    Canvas {
        id: mark
        readonly property real markHeight: Math.min(splash.width, splash.height) >= 600 ? 132 : 88
        anchors.centerIn: parent
        height: markHeight
        width: markHeight * 206 / 244
        renderTarget: Canvas.Image

        // The mark's polygons as [x, y] pairs (JS arrays, drawn by onPaint).
        readonly property var outline: [[103.3, 7.2], [180.6, 44.0], [196.6, 72.0], [196.6, 160.0],
            [180.6, 190.0], [103.3, 233.2], [26.0, 190.0], [10.3, 160.0], [10.3, 72.0], [26.0, 44.0]]
        // The play triangle, the same way.
        readonly property var play: [[66.03, 56.92], [71.5, 56.87], [75.83, 58.82], [139.37, 96.69],
            [144.85, 100.19], [147.83, 103.49], [148.93, 105.99], [149.13, 110.75], [148.63, 113.4],
            [146.34, 116.95], [115.24, 136.11], [72.9, 161.52], [68.97, 162.52], [66.03, 162.32],
            [62.89, 160.97], [59.81, 157.76], [58.22, 152.16], [58.22, 67.53], [59.11, 63.03],
            [60.26, 61.03], [62.5, 58.77]]

        function polygon(ctx, points) {
            ctx.beginPath();
            ctx.moveTo(points[0][0], points[0][1]);
            for (let i = 1; i < points.length; ++i) ctx.lineTo(points[i][0], points[i][1]);
            ctx.closePath();
        }

        onPaint: {
            const ctx = getContext("2d");
            ctx.reset();
            ctx.scale(width / 206, width / 206);
            const v = splash.progress;
            ctx.fillStyle = Qt.rgba(0x25 / 255, 0x4E / 255, 0xBD / 255, 0.18);
            polygon(ctx, outline); ctx.fill();
            polygon(ctx, play); ctx.fill();
            const t = Math.min(Math.max(v / 0.7, 0), 1);
            const p = 1 - Math.pow(1 - t, 3);
            if (p > 0) {
                // The pen writes from the top down over the outline.
                ctx.save();
                polygon(ctx, outline);
                ctx.clip();
                ctx.fillStyle = "#254EBD";
                ctx.fillRect(0, 0, 206, 244 * p);
                ctx.restore();
            }
            const q = Math.min(Math.max((v - 0.7) / 0.3, 0), 1);
            if (q > 0) {
                ctx.fillStyle = Qt.rgba(0x25 / 255, 0x4E / 255, 0xBD / 255, q);
                polygon(ctx, play); ctx.fill();
            }
        }
    }
}
