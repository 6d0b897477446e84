pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Settings

// The light, dark or system colour-mode chooser: a heading and three rows,
// each with a radio circle; the current mode is selected.
Column {
    id: root
    required property AppearanceSettingsModel model
    readonly property bool tv: FocusToolkit.tv

    Text {
        width: root.width
        leftPadding: 16
        rightPadding: 16
        topPadding: 12
        bottomPadding: 4
        text: AppLocalizations.settingsColorMode
        font.family: Theme.titleMedium.font.family
        font.pointSize: Theme.titleMedium.font.pointSize
        font.weight: Font.DemiBold
        color: Theme.text
        wrapMode: Text.Wrap
        Accessible.role: Accessible.Heading
    }
    Repeater {
        model: [
            { mode: AppearanceSettingsModel.Dark, label: AppLocalizations.darkTheme },
            { mode: AppearanceSettingsModel.Light, label: AppLocalizations.lightTheme },
            { mode: AppearanceSettingsModel.System, label: AppLocalizations.systemTheme }
        ]
        delegate: FocusScope {
            id: option
            // A map of the option (mode, label), so a var.
            required property var modelData
            required property int index
            readonly property bool selected: root.model.colorMode === option.modelData.mode
            objectName: "colorMode-" + option.index
            width: root.width
            height: 52
            activeFocusOnTab: true
            Accessible.role: Accessible.RadioButton
            Accessible.name: option.modelData.label
            Accessible.checked: option.selected
            Keys.onReturnPressed: root.model.setColorMode(option.modelData.mode)
            Keys.onEnterPressed: root.model.setColorMode(option.modelData.mode)
            Keys.onSpacePressed: root.model.setColorMode(option.modelData.mode)
            Rectangle {
                anchors.fill: parent
                anchors.leftMargin: 4
                anchors.rightMargin: 4
                radius: Theme.radiusSmall
                color: option.activeFocus && root.tv ? Theme.raisedHigh
                     : tap.containsMouse ? KitStyle.rowHover : "transparent"
                Behavior on color {
                    enabled: !KitStyle.reducedMotion
                    ColorAnimation { duration: Theme.durationShort }
                }
            }
            FocusRing {
                visible: option.activeFocus
                anchors.fill: parent
                anchors.margins: 2
            }
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                Text {
                    Layout.fillWidth: true
                    text: option.modelData.label
                    font.family: Theme.bodyLarge.font.family
                    font.pixelSize: 18
                    font.weight: Font.Medium
                    color: Theme.text
                }
                Rectangle {
                    width: 18
                    height: 18
                    radius: 9
                    color: "transparent"
                    border.width: 2
                    border.color: option.selected ? Theme.primary : Theme.outline
                    Rectangle {
                        anchors.centerIn: parent
                        visible: option.selected
                        width: 8
                        height: 8
                        radius: 4
                        color: Theme.primary
                    }
                }
            }
            MouseArea {
                id: tap
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: root.model.setColorMode(option.modelData.mode)
            }
        }
    }
}
