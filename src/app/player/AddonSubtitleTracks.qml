pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Domain

// The add-on subtitles of the playing title in the audio and subtitle
// picker: one compact row each; choosing a row loads that subtitle. An empty
// list shows nothing.
ColumnLayout {
    id: tracks
    required property AddonSubtitleTracksModel tracksModel
    spacing: 0
    visible: tracksModel.count > 0

    Repeater {
        model: tracks.tracksModel
        Rectangle {
            id: row
            required property int index
            required property string title
            required property string addonName
            required property bool selected
            objectName: "addonSubtitleRow" + index
            Layout.fillWidth: true
            implicitHeight: texts.implicitHeight + 12
            color: row.activeFocus ? PlayerPanelPalette.focusHighlight : "transparent"
            radius: Theme.radiusSmall
            activeFocusOnTab: true
            Keys.onReturnPressed: tracks.tracksModel.pick(index)
            Keys.onSpacePressed: tracks.tracksModel.pick(index)

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                spacing: 12

                Rectangle {
                    objectName: "addonSubtitleMark"
                    implicitWidth: 16
                    implicitHeight: 16
                    radius: 8
                    color: row.selected ? PlayerPanelPalette.accentBlue : "transparent"
                    border.width: 2
                    border.color: row.selected ? PlayerPanelPalette.accentBlue
                                               : PlayerPanelPalette.unselectedMark
                }
                ColumnLayout {
                    id: texts
                    Layout.fillWidth: true
                    spacing: 2
                    Text {
                        objectName: "addonSubtitleTitle"
                        Layout.fillWidth: true
                        text: row.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: PlayerPanelPalette.text
                        font.pixelSize: 14
                    }
                    Text {
                        Layout.fillWidth: true
                        visible: text.length > 0
                        text: row.addonName
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: PlayerPanelPalette.secondaryText
                        font.pixelSize: 12
                    }
                }
            }
            TapHandler {
                onTapped: tracks.tracksModel.pick(row.index)
            }
        }
    }
}
