pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Player

// The subtitle style editor, shown in a player panel over the video. Every
// choice is shown in the preview and on the video at once and stored.
Rectangle {
    id: dialog
    // The engine wrapper of the open player.
    property QtObject player: null
    property SubtitleCustomizationNotifier notifier: SubtitleCustomizationNotifier {
        player: dialog.player
    }
    signal closeRequested()

    implicitWidth: 360
    implicitHeight: 640
    color: PlayerPanelPalette.panelBackground
    Component.onCompleted: notifier.load()

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Label {
            objectName: "subtitleEditorTitle"
            text: AppLocalizations.customizeSubtitles
            textFormat: Text.PlainText
            color: PlayerPanelPalette.text
            font.pointSize: Theme.titleMedium.font.pointSize
            font.weight: Font.DemiBold
            Layout.leftMargin: 24
            Layout.topMargin: 16
        }

        Rectangle {
            objectName: "subtitlePreview"
            Layout.fillWidth: true
            Layout.preferredHeight: 96
            Layout.leftMargin: 24
            Layout.topMargin: 8
            Layout.rightMargin: 24
            Layout.bottomMargin: 16
            radius: 12
            color: PlayerPanelPalette.previewBackground
            clip: true

            Rectangle {
                objectName: "subtitlePreviewBox"
                visible: dialog.notifier.previewBoxVisible
                anchors.centerIn: previewText
                width: previewText.contentWidth + 12
                height: previewText.contentHeight + 4
                color: dialog.notifier.previewBoxColor
            }
            Text {
                objectName: "subtitlePreviewShadow"
                visible: dialog.notifier.previewShadow
                x: previewText.x + 2
                y: previewText.y + 2
                width: previewText.width
                height: previewText.height
                horizontalAlignment: previewText.horizontalAlignment
                verticalAlignment: previewText.verticalAlignment
                wrapMode: previewText.wrapMode
                lineHeight: previewText.lineHeight
                font: previewText.font
                text: previewText.text
                textFormat: Text.PlainText
                color: dialog.notifier.previewEdgeColor
            }
            Text {
                id: previewText
                objectName: "subtitlePreviewText"
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.WordWrap
                lineHeight: 1.2
                text: AppLocalizations.subtitlePreviewText
                textFormat: Text.PlainText
                color: dialog.notifier.previewTextColor
                font.pixelSize: dialog.notifier.previewFontSize
                font.bold: dialog.notifier.previewBold
                font.family: dialog.notifier.previewFontFamily
                style: dialog.notifier.previewOutline ? Text.Outline : Text.Normal
                styleColor: dialog.notifier.previewEdgeColor
            }
        }

        ScrollView {
            id: scroller
            // The selected size chip inside takes the focus (remote control).
            focus: true
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: scroller.availableWidth
            clip: true

            ColumnLayout {
                width: scroller.availableWidth
                spacing: 16

                Repeater {
                    model: dialog.notifier.groups
                    ColumnLayout {
                        id: group
                        // One group of the notifier's `groups` list, a map
                        // (title, key, chips) with no type of its own.
                        required property var modelData
                        Layout.leftMargin: 24
                        Layout.rightMargin: 24
                        Layout.fillWidth: true
                        spacing: 8

                        Label {
                            text: group.modelData.title
                            textFormat: Text.PlainText
                            color: PlayerPanelPalette.caption
                            font.pixelSize: 12
                            font.weight: Font.DemiBold
                        }
                        Flow {
                            Layout.fillWidth: true
                            spacing: 8
                            Repeater {
                                model: group.modelData.chips
                                Rectangle {
                                    id: chip
                                    // One chip of the group, a map (key,
                                    // label, selected, focus) with no type.
                                    required property var modelData
                                    objectName: "chip_" + group.modelData.key + "_" + modelData.key
                                    property bool selected: modelData.selected
                                    width: chipLabel.implicitWidth + 24
                                    height: chipLabel.implicitHeight + 12
                                    radius: chip.height / 2
                                    color: chip.selected ? PlayerPanelPalette.accentBlue
                                                         : PlayerPanelPalette.chipFill
                                    border.width: chip.selected ? 1.4 : 1.0
                                    border.color: chip.selected ? PlayerPanelPalette.accentBlue
                                                                : PlayerPanelPalette.chipBorder
                                    focus: modelData.focus
                                    activeFocusOnTab: true
                                    function choose() {
                                        dialog.notifier.choose(group.modelData.key, chip.modelData.key)
                                    }
                                    Keys.onReturnPressed: chip.choose()
                                    Keys.onSpacePressed: chip.choose()

                                    Rectangle {
                                        anchors.fill: parent
                                        radius: chip.radius
                                        color: PlayerPanelPalette.focusHighlight
                                        visible: chip.activeFocus
                                    }
                                    Text {
                                        id: chipLabel
                                        anchors.centerIn: parent
                                        text: chip.modelData.label
                                        textFormat: Text.PlainText
                                        font.pixelSize: 12
                                        font.weight: chip.selected ? Font.DemiBold : Font.Normal
                                        color: chip.selected ? PlayerPanelPalette.text
                                                             : PlayerPanelPalette.chipText
                                    }
                                    TapHandler {
                                        onTapped: chip.choose()
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            spacing: 8
            Item { Layout.fillWidth: true }
            OmbrixTextButton {
                objectName: "subtitleResetButton"
                text: AppLocalizations.reset
                foreground: Theme.primary
                onClicked: dialog.notifier.reset()
            }
            OmbrixTextButton {
                objectName: "subtitleDoneButton"
                text: AppLocalizations.ok
                foreground: PlayerPanelPalette.accentBlue
                onClicked: dialog.closeRequested()
            }
        }
    }
}
