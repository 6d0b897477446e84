import QtQuick
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Settings

// The floating navigation bar's switch with its hint.
ColumnLayout {
    id: root
    required property AppearanceSettingsModel model

    spacing: 4
    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.topMargin: 8
        Text {
            Layout.fillWidth: true
            text: AppLocalizations.floatingNavbar
            font.family: Theme.titleMedium.font.family
            font.pointSize: Theme.titleMedium.font.pointSize
            font.weight: Font.DemiBold
            color: Theme.text
            wrapMode: Text.Wrap
        }
        OmbrixSwitch {
            objectName: "floatingNavbarSwitch"
            checked: root.model.floatingNavbar
            Accessible.name: AppLocalizations.floatingNavbar
            onChangeRequested: (on) => root.model.setFloatingNavbar(on)
        }
    }
    Text {
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.bottomMargin: 8
        text: AppLocalizations.floatingNavbarHint
        font: Theme.bodySmall.font
        color: Theme.mutedText
        wrapMode: Text.Wrap
    }
}
