import QtQuick
import QtQuick.Shapes

// The feature's monogram, "OP" in open strokes (1.5 wide, round caps and
// joins) in an 18 by 16 box.
Shape {
    id: root
    property color color: "white"
    implicitWidth: 18
    implicitHeight: 16
    // Smooth strokes at this small size.
    layer.enabled: true
    layer.samples: 4
    Accessible.ignored: true
    ShapePath {
        strokeColor: root.color
        strokeWidth: 1.5
        fillColor: "transparent"
        capStyle: ShapePath.RoundCap
        joinStyle: ShapePath.RoundJoin
        // O: an ellipse from x 2 to 9, y 3 to 13.
        PathAngleArc { centerX: 5.5; centerY: 8; radiusX: 3.5; radiusY: 5; startAngle: 0; sweepAngle: 360 }
    }
    ShapePath {
        strokeColor: root.color
        strokeWidth: 1.5
        fillColor: "transparent"
        capStyle: ShapePath.RoundCap
        joinStyle: ShapePath.RoundJoin
        // P: the stem from y 13 up to 3, then the bowl back to the stem.
        startX: 11; startY: 13
        PathLine { x: 11; y: 3 }
        PathLine { x: 14; y: 3 }
        PathArc { x: 14; y: 9; radiusX: 3; radiusY: 3 }
        PathLine { x: 11; y: 9 }
    }
}
