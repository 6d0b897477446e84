import QtQuick
import QtQuick.Templates as T
import Ombrix.Runtime
import Ombrix.Kit

// A discrete slider controlled from outside: the thumb sits at `value`
// (clamped to `minimum`…`maximum`) and snaps to `divisions` + 1 marks;
// moving it (drag, click, arrow keys) asks for the mark's value through
// `changeRequested`. `valueText` (a formatter's text for the value) or else
// `label` is its tooltip and announced value. Disabled without a listener.
FocusScope {
    id: root
    property real value: 0
    property real minimum: 0
    property real maximum: 1
    property int divisions: 1
    property string label
    property string valueText
    readonly property bool kitRendering: ComponentKitScope.useForTvControl
    signal changeRequested(real value)

    activeFocusOnTab: root.enabled
    implicitWidth: 240
    implicitHeight: 40

    SliderLogic {
        id: logic
        value: root.value
        minimum: root.minimum
        maximum: root.maximum
        divisions: root.divisions
        label: root.label
        formattedValue: root.valueText
    }

    T.Slider {
        id: slider
        objectName: "ombrixSliderControl"
        anchors.fill: parent
        focus: true
        from: 0
        to: 1
        stepSize: logic.step
        snapMode: T.Slider.SnapAlways
        value: logic.position
        enabled: root.enabled
        hoverEnabled: true
        focusPolicy: root.enabled ? Qt.StrongFocus : Qt.NoFocus
        onMoved: root.changeRequested(logic.valueAt(slider.value))
        Accessible.name: root.label
        Accessible.description: logic.valueText

        background: Item {
            x: slider.leftPadding
            y: slider.topPadding + slider.availableHeight / 2 - height / 2
            width: slider.availableWidth
            height: root.kitRendering ? 6 : 4
            Rectangle {
                anchors.fill: parent
                radius: height / 2
                color: KitStyle.sliderInactive
            }
            Rectangle {
                width: slider.visualPosition * parent.width
                height: parent.height
                radius: height / 2
                color: KitStyle.sliderActive
            }
        }
        handle: Rectangle {
            x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
            y: slider.topPadding + slider.availableHeight / 2 - height / 2
            width: 20
            height: 20
            radius: 10
            color: root.kitRendering ? Theme.background : KitStyle.sliderActive
            border.color: KitStyle.sliderActive
            border.width: root.kitRendering ? 2 : 0
            opacity: slider.enabled ? 1 : KitStyle.disabledOpacity
            Rectangle {
                anchors.centerIn: parent
                width: 40
                height: 40
                radius: 20
                z: -1
                visible: slider.hovered || slider.pressed
                color: KitStyle.sliderOverlay
            }
            FocusRing {
                visible: slider.visualFocus
                cornerRadius: 10
            }
            OmbrixToolTip {
                text: logic.valueText
                shown: slider.pressed || slider.visualFocus
                delay: 0
            }
        }
    }
}
