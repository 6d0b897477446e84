import QtQuick
import Ombrix.Runtime

// The onboarding wizard's progress: two equal thin bars, each in the
// primary colour once its page is reached.
Row {
    id: root
    property int step: 1
    spacing: 6
    height: 4
    Accessible.ignored: true
    Repeater {
        model: 2
        Rectangle {
            required property int index
            width: (root.width - root.spacing) / 2
            height: root.height
            radius: 2
            color: root.step >= index + 1 ? Theme.primary : Theme.outlineVariant
        }
    }
}
