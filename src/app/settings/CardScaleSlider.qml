import QtQuick
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Settings

// The card-size control: heading and hint, the slider between its small and
// large labels (the remote's slider in TV mode), the preview when asked for
// (before the slider, after it in TV mode) and the reset button.
ColumnLayout {
    id: root
    required property AppearanceSettingsModel model
    property bool showPreview: true
    property real windowWidth: width
    readonly property bool tv: FocusToolkit.tv

    spacing: 0
    Text {
        Layout.fillWidth: true
        Layout.topMargin: 8
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        text: AppLocalizations.cardSize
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
        text: AppLocalizations.cardSizeHint
        font: Theme.bodySmall.font
        color: Theme.mutedText
        wrapMode: Text.Wrap
    }
    CardScalePreview {
        visible: root.showPreview && !root.tv
        Layout.fillWidth: true
        Layout.topMargin: 12
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        windowWidth: root.windowWidth
        cardScale: root.model.cardScale
    }
    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: 12
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        spacing: 4
        Text {
            text: AppLocalizations.cardSizeSmall
            font: Theme.labelSmall.font
            color: Theme.faintText
        }
        Loader {
            Layout.fillWidth: true
            sourceComponent: root.tv ? tvSlider : deskSlider
        }
        Text {
            text: AppLocalizations.cardSizeLarge
            font: Theme.labelSmall.font
            color: Theme.faintText
        }
    }
    CardScalePreview {
        visible: root.showPreview && root.tv
        Layout.fillWidth: true
        Layout.topMargin: 12
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        windowWidth: root.windowWidth
        cardScale: root.model.cardScale
    }
    OmbrixTextButton {
        objectName: "cardScaleReset"
        Layout.alignment: Qt.AlignRight
        Layout.rightMargin: 16
        Layout.bottomMargin: root.tv ? 8 : 16
        text: AppLocalizations.cardSizeReset
        tvDialogStyle: root.tv
        enabled: root.model.cardScaleResettable
        onClicked: root.model.resetCardScale()
    }

    Component {
        id: deskSlider
        OmbrixSlider {
            objectName: "cardScaleSlider"
            minimum: root.model.cardScaleMinimum
            maximum: root.model.cardScaleMaximum
            divisions: root.model.cardScaleDivisions
            value: root.model.cardScale
            label: AppLocalizations.cardSize
            valueText: root.model.cardScaleText
            onChangeRequested: (v) => root.model.setCardScale(v)
        }
    }
    Component {
        id: tvSlider
        TvFocusSlider {
            objectName: "cardScaleSlider"
            minimum: root.model.cardScaleMinimum
            maximum: root.model.cardScaleMaximum
            divisions: root.model.cardScaleDivisions
            value: root.model.cardScale
            label: AppLocalizations.cardSize
            valueText: root.model.cardScaleText
            onChangeRequested: (v) => root.model.setCardScale(v)
        }
    }
}
