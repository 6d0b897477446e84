import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Details

// Five stars of a value on the 0 to 5 scale (0: none), lit in the primary
// colour up to the value, the others muted; one accessibility node
// ("3.5 / 5", or "No ratings yet").
Row {
    id: root
    property real value: 0
    property real starSize: 16
    // The five fills (a list of numbers).
    readonly property var fills: OmbrixPointStyle.starFills(root.value)
    spacing: 3
    Accessible.role: Accessible.StaticText
    Accessible.name: OmbrixPointStyle.starsLabel(root.value)

    Repeater {
        model: 5
        delegate: OmbrixRatingStar {
            required property int index
            objectName: "reviewStar" + (index + 1)
            fill: root.fills[index]
            size: root.starSize
            color: OmbrixPointStyle.starLit(root.value, index + 1) ? Theme.primary : Theme.onSurfaceVariant
        }
    }
}
