import QtQuick
import Ombrix.Runtime

// A slider for the remote control (the card-size and interface-size
// settings in TV mode): Left and Right (swapped right to left) step it by
// (maximum − minimum) / divisions within its range and are used up even at
// its ends, so they never move focus; Up and Down move focus as usual. The
// slider itself never takes focus; the whole shows a primary ring while
// focused. Disabled (a setting that cannot change) it takes no focus and no
// keys.
//
//   TvFocusSlider { value: scale; minimum: 0.5; maximum: 1.3; divisions: 16
//                   onChangeRequested: (v) => vm.setScale(v) }
FocusScope {
    id: root
    property real value: 0
    property real minimum: 0
    property real maximum: 1
    property int divisions: 1
    property string label
    property string valueText
    signal changeRequested(real value)

    activeFocusOnTab: root.enabled
    implicitWidth: 240
    implicitHeight: 48

    Keys.onPressed: (event) => {
        if (!root.enabled) return
        const outcome = FocusToolkit.sliderKey(event.key, root.value, root.minimum, root.maximum, root.divisions)
        // false: a key the slider does not use; true: used without a change;
        // else the new value.
        if (outcome === false) return
        event.accepted = true
        if (outcome !== true) root.changeRequested(outcome)
    }

    Rectangle {
        anchors.fill: parent
        radius: Theme.radiusMedium
        color: "transparent"
        border.width: root.activeFocus ? Theme.focusBorderWidth : 0
        border.color: Theme.primary
        Behavior on border.width { NumberAnimation { duration: 100; easing.type: Easing.OutCubic } }
    }
    OmbrixSlider {
        objectName: "tvFocusSliderControl"
        anchors.fill: parent
        anchors.margins: 4
        activeFocusOnTab: false
        focus: false
        value: root.value
        minimum: root.minimum
        maximum: root.maximum
        divisions: root.divisions
        label: root.label
        valueText: root.valueText
        onChangeRequested: (v) => root.changeRequested(v)
    }
}
