import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// The chevron of an expandable row: pointing down while collapsed, turned
// half a turn while `expanded`, over 200 ms (ease-in when expanding, its
// mirror when collapsing).
OmbrixIcon {
    id: root
    property bool expanded: false

    glyph: Glyphs.chevronDown
    size: 20
    color: Theme.mutedText
    rotation: root.expanded ? 180 : 0
    Behavior on rotation {
        enabled: !KitStyle.reducedMotion
        NumberAnimation {
            duration: 200
            easing.type: Easing.BezierSpline
            easing.bezierCurve: root.expanded ? [0.42, 0, 1, 1, 1, 1] : [0, 0, 0.58, 1, 1, 1]
        }
    }
}
