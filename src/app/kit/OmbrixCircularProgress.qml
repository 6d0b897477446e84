import QtQuick
import QtQuick.Shapes
import Ombrix.Runtime
import Ombrix.Kit

// The spinner. Without a value inside the kit's scope it is the kit's loader
// (a turning ring glyph, 22 square at most, in `color` or the on-surface
// colour); otherwise the standard indicator: an arc in `color` (primary by
// default) over `trackColor`, spinning without a value, filling to `value`
// with one.
Item {
    id: root
    property bool determinate: false
    property real value: 0
    property color color: root.kitRendering ? Theme.onSurface : KitStyle.progress
    property color trackColor: "transparent"
    property real strokeWidth: 4
    property bool roundCap: false
    property string label
    readonly property bool kitRendering: !root.determinate && ComponentKitScope.useForTvControl
    readonly property bool spinning: !root.determinate && root.visible && KitStyle.windowShown
                                  && !KitStyle.reducedMotion

    implicitWidth: root.kitRendering ? 22 : 36
    implicitHeight: root.kitRendering ? 22 : 36
    Accessible.role: Accessible.ProgressBar
    Accessible.name: root.label

    OmbrixIcon {
        visible: root.kitRendering
        anchors.centerIn: parent
        size: Math.min(22, root.height, root.width) / Theme.textScale
        glyph: Glyphs.loaderCircle
        color: root.color
        RotationAnimator on rotation {
            running: root.kitRendering && root.spinning
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
        }
    }

    Shape {
        id: arc
        visible: !root.kitRendering
        anchors.centerIn: parent
        width: Math.min(root.width, root.height)
        height: width
        readonly property real radius: (width - root.strokeWidth) / 2

        ShapePath {
            strokeColor: root.trackColor
            strokeWidth: root.strokeWidth
            fillColor: "transparent"
            PathAngleArc {
                centerX: arc.width / 2
                centerY: arc.height / 2
                radiusX: arc.radius
                radiusY: arc.radius
                startAngle: 0
                sweepAngle: 360
            }
        }
        ShapePath {
            strokeColor: root.color
            strokeWidth: root.strokeWidth
            fillColor: "transparent"
            capStyle: root.roundCap ? ShapePath.RoundCap : ShapePath.FlatCap
            PathAngleArc {
                centerX: arc.width / 2
                centerY: arc.height / 2
                radiusX: arc.radius
                radiusY: arc.radius
                startAngle: -90
                sweepAngle: root.determinate ? 360 * KitStyle.fraction(root.value) : 270
            }
        }
        RotationAnimator on rotation {
            running: !root.kitRendering && root.spinning
            from: 0
            to: 360
            duration: 1400
            loops: Animation.Infinite
        }
    }
}
