pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Settings

// A playback dropdown kept on the device (default quality, next-episode
// trigger, default audio or subtitle language, built-in engine, engine
// backup): a dense dropdown, 132 px wide. Nothing is drawn until the stored
// value has been read.
Item {
    id: root
    property int setting: PlaybackChoiceRow.DefaultQuality
    readonly property PlaybackChoiceRow model: choice
    readonly property Item control: dropdown

    implicitWidth: choice.loaded ? row.implicitWidth : 0
    implicitHeight: choice.loaded ? row.implicitHeight : 0
    visible: choice.loaded

    PlaybackChoiceRow {
        id: choice
        setting: root.setting
    }
    SettingsDropdownRow {
        id: row
        objectName: "playbackChoiceRow-" + root.setting
        anchors.fill: parent
        title: choice.title
        subtitle: choice.subtitle
        revealOnFocus: choice.revealOnFocus
        ComboBox {
            id: dropdown
            objectName: "playbackChoiceDropdown-" + root.setting
            anchors.verticalCenter: parent.verticalCenter
            flat: true
            focus: true
            model: choice.labels
            currentIndex: choice.currentIndex
            displayText: choice.displayText
            font.pixelSize: 13
            implicitWidth: 132
            onActivated: (index) => choice.choose(index)
            contentItem: Text {
                verticalAlignment: Text.AlignVCenter
                rightPadding: dropdown.indicator ? dropdown.indicator.width : 0
                text: dropdown.displayText
                textFormat: Text.PlainText
                color: Theme.text
                font.pixelSize: 13
                elide: Text.ElideRight
            }
        }
    }
}
