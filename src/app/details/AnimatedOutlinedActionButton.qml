pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// The square icon button of the title page's action area (favourite, list,
// more actions): an outlined icon button with a tooltip that bounces when
// pressed, outlined in the primary colour while focused (3 px on TV, 2.5 px
// with a glow elsewhere). The wrapper alone holds the focus; Enter and
// Select press it, other keys move on. Every press restarts the bounce and
// emits `activated` again.
FocusScope {
    id: root
    property real size: 48
    property string glyph
    property string tooltip
    // The favourite's heart in place of the glyph.
    property bool heart: false
    // The heart filled in the alert red (a favourite); the two forms
    // cross-fade over 200 ms.
    property bool filled: false
    readonly property bool tv: FocusToolkit.tv
    signal activated()
    // Gained the focus in TV mode: the page scrolls to its top.
    signal tvFocused()

    width: root.size
    height: root.size
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: root.tooltip

    function press() {
        bounce.restart()
        root.activated()
    }

    onActiveFocusChanged: if (root.activeFocus && root.tv) root.tvFocused()
    Keys.onReturnPressed: event => { if (!event.isAutoRepeat) root.press() }
    Keys.onEnterPressed: event => { if (!event.isAutoRepeat) root.press() }
    Keys.onSelectPressed: event => { if (!event.isAutoRepeat) root.press() }

    Item {
        id: body
        anchors.fill: parent
        transformOrigin: Item.Center

        SequentialAnimation {
            id: bounce
            NumberAnimation { target: body; property: "scale"; from: 1.0; to: 1.3; duration: 120; easing.type: Easing.InOutQuad }
            NumberAnimation { target: body; property: "scale"; to: 0.9; duration: 90; easing.type: Easing.InOutQuad }
            NumberAnimation { target: body; property: "scale"; to: 1.0; duration: 90; easing.type: Easing.InOutQuad }
        }

        // The glow (pointer devices) and the focus outline.
        Rectangle {
            anchors.fill: parent
            anchors.margins: -4
            radius: 16
            color: "transparent"
            border.color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.4)
            border.width: 4
            opacity: root.activeFocus && !root.tv ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
        }
        Rectangle {
            objectName: "actionButtonOutline"
            anchors.fill: parent
            radius: 12
            color: "transparent"
            border.color: Theme.primary
            border.width: root.tv ? 3 : 2.5
            opacity: root.activeFocus ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
        }
        OmbrixIconButton {
            id: button
            anchors.fill: parent
            anchors.margins: 3
            focusPolicy: Qt.NoFocus
            activeFocusOnTab: false
            glyph: root.heart ? "" : root.glyph
            label: root.tooltip
            background: Rectangle {
                radius: 10
                color: button.hovered ? Qt.rgba(1, 1, 1, 0.06) : "transparent"
                border.color: Theme.outline
                border.width: 1
            }
            onClicked: root.press()
            OmbrixHeartIcon {
                objectName: "heartOutline"
                visible: root.heart
                opacity: root.filled ? 0 : 1
                Behavior on opacity { NumberAnimation { duration: 200 } }
                anchors.centerIn: parent
                width: 20
                height: 20
                color: Theme.onSurface
            }
            OmbrixHeartIcon {
                objectName: "heartFilled"
                visible: root.heart
                opacity: root.filled ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 200 } }
                anchors.centerIn: parent
                width: 20
                height: 20
                filled: true
                color: Theme.danger
            }
        }
    }
}
