import QtQuick
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Settings

// The interface-size control: heading and hint, the slider with the value
// in the locale's percent format beside it (the remote's slider in TV
// mode), and the reset button. Disabled until the size has loaded.
ColumnLayout {
    id: root
    required property AppearanceSettingsModel model
    readonly property bool tv: FocusToolkit.tv

    spacing: 0
    Text {
        Layout.fillWidth: true
        Layout.topMargin: 16
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        text: AppLocalizations.interfaceSize
        font.family: Theme.titleMedium.font.family
        font.pointSize: Theme.titleMedium.font.pointSize
        font.weight: Font.DemiBold
        color: Theme.text
        wrapMode: Text.Wrap
    }
    Text {
        Layout.fillWidth: true
        Layout.topMargin: 4
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        text: AppLocalizations.interfaceSizeHint
        font: Theme.bodySmall.font
        color: Theme.mutedText
        wrapMode: Text.Wrap
    }
    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: 12
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        spacing: 12
        Loader {
            Layout.fillWidth: true
            sourceComponent: root.tv ? tvSlider : deskSlider
        }
        Text {
            objectName: "interfaceScaleValue"
            text: root.model.interfaceScaleText
            font: Theme.labelLarge.font
            color: Theme.text
        }
    }
    OmbrixTextButton {
        objectName: "interfaceScaleReset"
        Layout.alignment: Qt.AlignRight
        Layout.rightMargin: 16
        Layout.bottomMargin: 16
        text: AppLocalizations.cardSizeReset
        tvDialogStyle: true
        enabled: root.model.interfaceScaleLoaded && root.model.interfaceScaleResettable
        onClicked: root.model.resetInterfaceScale()
    }

    Component {
        id: deskSlider
        OmbrixSlider {
            objectName: "interfaceScaleSlider"
            enabled: root.model.interfaceScaleLoaded
            minimum: root.model.interfaceScaleMinimum
            maximum: root.model.interfaceScaleMaximum
            divisions: root.model.interfaceScaleDivisions
            value: root.model.interfaceScale
            label: AppLocalizations.interfaceSize
            valueText: root.model.interfaceScaleText
            onChangeRequested: (v) => root.model.setInterfaceScale(v)
        }
    }
    Component {
        id: tvSlider
        TvFocusSlider {
            objectName: "interfaceScaleSlider"
            enabled: root.model.interfaceScaleLoaded
            minimum: root.model.interfaceScaleMinimum
            maximum: root.model.interfaceScaleMaximum
            divisions: root.model.interfaceScaleDivisions
            value: root.model.interfaceScale
            label: AppLocalizations.interfaceSize
            valueText: root.model.interfaceScaleText
            onChangeRequested: (v) => root.model.setInterfaceScale(v)
        }
    }
}
