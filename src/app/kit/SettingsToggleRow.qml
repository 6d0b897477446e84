import QtQuick
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Kit

// A settings row with a switch: the title (muted while disabled) and
// subtitle, then the switch. The switch takes the focus; a click anywhere on
// the row, or Enter and Space on the switch, asks for the other value
// through `toggled`. Disabled (`enabled: false`) it ignores every input.
Item {
    id: root
    property string title
    property string subtitle
    property bool value: false
    // The switch takes the first focus in TV mode.
    property bool autofocus: false
    property real topRadius: Theme.radiusMedium
    property real bottomRadius: Theme.radiusMedium
    signal toggled(bool value)

    Component.onCompleted: if (root.autofocus && FocusToolkit.tv) toggle.forceActiveFocus(Qt.OtherFocusReason)
    // The switch, for callers that move the focus to the row.
    readonly property Item control: toggle

    implicitWidth: 320
    implicitHeight: Math.max(48, layout.implicitHeight + 24)
    activeFocusOnTab: false
    Accessible.role: Accessible.CheckBox
    Accessible.name: root.title
    Accessible.description: root.subtitle
    Accessible.checkable: true
    Accessible.checked: root.value

    MouseArea {
        anchors.fill: parent
        enabled: root.enabled
        hoverEnabled: true
        onClicked: root.toggled(!root.value)
        SettingsRowBackground {
            anchors.fill: parent
            topRadius: root.topRadius
            bottomRadius: root.bottomRadius
            color: parent.containsMouse && root.enabled ? KitStyle.rowHover : "transparent"
        }
    }
    RowLayout {
        id: layout
        x: 16
        y: 12
        width: root.width - 32
        spacing: 12
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            Text {
                objectName: "settingsToggleTitle"
                Layout.fillWidth: true
                text: root.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Theme.titleMedium.font.family
                font.pointSize: Theme.titleMedium.font.pointSize
                font.weight: Font.DemiBold
                lineHeight: 1.25
                color: root.enabled ? Theme.text : Theme.mutedText
            }
            Text {
                Layout.fillWidth: true
                visible: root.subtitle.length > 0
                text: root.subtitle
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.bodySmall.font
                lineHeight: 1.35
                color: Theme.mutedText
            }
        }
        OmbrixSwitch {
            id: toggle
            objectName: root.objectName.length > 0 ? root.objectName + "-switch" : ""
            checked: root.value
            enabled: root.enabled
            Accessible.name: root.title
            onChangeRequested: (value) => root.toggled(value)
        }
    }
}
