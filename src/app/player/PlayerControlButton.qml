import QtQuick
import Ombrix.Runtime
import Ombrix.Domain
import Ombrix.Kit

// One focusable player control: a glyph (or the play and pause symbols) on
// the control surface, with its label as tooltip and accessible name and,
// for a pill that is not compact, beside the glyph. A click, or Enter,
// keypad Enter, Space or Select while focused, runs `activated`; those keys
// never reach the player's own key table.
FocusScope {
    id: control
    required property PlayerInput input
    property string glyph
    property string label
    property bool circular: true
    property bool showLabel: false
    property real glyphSize: 20
    // The small "10" over the rewind and forward symbols.
    property string overlayText
    // 0: glyph, 1: play symbol, 2: pause symbol.
    property int symbol: 0
    property real diameter: 48
    property real borderRadius: 22
    signal activated()

    readonly property bool focusedControl: control.activeFocus
    readonly property color contentColor: control.focusedControl ? "black" : "white"

    implicitWidth: control.circular ? control.diameter
                                    : Math.max(44, row.implicitWidth + 28)
    implicitHeight: control.circular ? control.diameter : 44
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: control.label
    Accessible.onPressAction: control.activated()

    Keys.onPressed: (event) => {
        if (control.input.isActivationKey(event.key)) {
            event.accepted = true
            if (!event.isAutoRepeat)
                control.activated()
        }
    }
    Keys.onReleased: (event) => {
        if (control.input.isActivationKey(event.key))
            event.accepted = true
    }

    PlayerControlSurface {
        anchors.fill: parent
        focused: control.focusedControl
        circular: control.circular
        borderRadius: control.borderRadius
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 8
        Item {
            width: control.glyphSize
            height: control.glyphSize
            anchors.verticalCenter: parent.verticalCenter
            // The player's glyphs keep their size at every text scale.
            IconTheme.applyTextScaling: false
            OmbrixIcon {
                anchors.centerIn: parent
                visible: control.symbol === 0
                glyph: control.glyph
                size: control.glyphSize / Theme.textScale
                color: control.contentColor
            }
            PlayerPlayIcon {
                anchors.centerIn: parent
                visible: control.symbol === 1
                size: control.glyphSize
                color: control.contentColor
            }
            PlayerPauseIcon {
                anchors.centerIn: parent
                visible: control.symbol === 2
                size: control.glyphSize
                color: control.contentColor
            }
            Text {
                anchors.centerIn: parent
                anchors.verticalCenterOffset: 1
                visible: control.overlayText.length > 0
                text: control.overlayText
                textFormat: Text.PlainText
                color: control.contentColor
                font.pixelSize: 8
                font.weight: Font.Bold
            }
        }
        Text {
            visible: control.showLabel
            anchors.verticalCenter: parent.verticalCenter
            text: control.label
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: control.contentColor
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }
    }
    MouseArea {
        id: pointer
        anchors.fill: parent
        hoverEnabled: true
        onClicked: control.activated()
    }
    OmbrixToolTip {
        text: control.label
        shown: pointer.containsMouse && !control.showLabel
    }
}
