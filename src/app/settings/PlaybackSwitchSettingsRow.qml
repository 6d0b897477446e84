pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Settings

// A playback switch kept on the device (external-use detection, the
// mini-player). Nothing is drawn until the stored value has been read.
Item {
    id: root
    property int setting: PlaybackSwitchRow.ExternalUseDetection
    readonly property PlaybackSwitchRow model: flag
    readonly property Item control: row.control

    implicitWidth: flag.loaded ? row.implicitWidth : 0
    implicitHeight: flag.loaded ? row.implicitHeight : 0
    visible: flag.loaded

    PlaybackSwitchRow {
        id: flag
        setting: root.setting
    }
    SettingsToggleRow {
        id: row
        objectName: root.setting === PlaybackSwitchRow.MiniPlayer ? "miniPlayerRow"
                                                                  : "externalUseDetectionRow"
        anchors.fill: parent
        title: flag.title
        subtitle: flag.subtitle
        value: flag.value
        onToggled: (value) => flag.toggle(value)
    }
}
