import QtQuick
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Kit

// A small action pill of the settings pages: its text (13 px, medium) and an
// optional 17 px glyph or 12 px spinner 8 px before it, 12 px inside left and
// right and 6 above and below, on the card colour with a 1 px divider border
// and corner radius 8.
// It takes the keyboard focus; Enter, Space or a click runs `tapped`. In TV
// mode the focus shows as a 2.5 px primary border with a soft glow,
// elsewhere as the kit's focus ring.
FocusScope {
    id: root
    property string text
    property string glyph
    property bool busy: false
    // Takes the first focus in TV mode.
    property bool autofocus: false
    readonly property bool hovered: mouse.containsMouse
    signal tapped()

    implicitWidth: content.implicitWidth + 24
    implicitHeight: Math.max(32, content.implicitHeight + 12)
    activeFocusOnTab: true
    opacity: enabled ? 1 : 0.5
    Accessible.role: Accessible.Button
    Accessible.name: root.text
    Component.onCompleted: if (root.autofocus && FocusToolkit.tv) root.forceActiveFocus(Qt.OtherFocusReason)

    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space
                || event.key === Qt.Key_Select) {
            event.accepted = true
            if (root.enabled) root.tapped()
        }
    }

    Rectangle {
        id: glow
        anchors.fill: parent
        anchors.margins: -4
        radius: 12
        visible: FocusToolkit.tv && root.activeFocus
        color: "transparent"
        border.width: 4
        border.color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.25)
    }
    Rectangle {
        anchors.fill: parent
        radius: 8
        color: mouse.containsMouse && root.enabled ? KitStyle.rowHover : Theme.card
        border.width: FocusToolkit.tv && root.activeFocus ? 2.5 : 1
        border.color: FocusToolkit.tv && root.activeFocus ? Theme.primary : Theme.hairline
        Behavior on border.width {
            enabled: !KitStyle.reducedMotion
            NumberAnimation { duration: 100; easing.type: Easing.OutCubic }
        }
    }
    FocusRing {
        visible: !FocusToolkit.tv && root.activeFocus
        cornerRadius: 8
    }
    RowLayout {
        id: content
        anchors.centerIn: parent
        spacing: 8
        OmbrixCircularProgress {
            objectName: "settingsPillSpinner"
            visible: root.busy
            Layout.preferredWidth: 12
            Layout.preferredHeight: 12
            strokeWidth: 2
        }
        OmbrixIcon {
            objectName: "settingsPillGlyph"
            visible: !root.busy && root.glyph.length > 0
            glyph: root.glyph
            size: 17
            color: Theme.text
        }
        Text {
            objectName: "settingsPillText"
            visible: root.text.length > 0
            text: root.text
            textFormat: Text.PlainText
            font.pixelSize: 13 * Theme.textScale
            font.weight: Font.Medium
            color: Theme.text
        }
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        enabled: root.enabled
        onClicked: {
            root.forceActiveFocus(Qt.MouseFocusReason)
            root.tapped()
        }
    }
}
