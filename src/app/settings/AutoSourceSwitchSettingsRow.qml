pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Settings

// The automatic source switch. Absent while simultaneous playback is allowed
// unless the page was opened to show it; off and inert, with the reason,
// until simultaneous playback is off and two sources are active.
Item {
    id: root
    property AppContent app
    property bool shownAsTarget: false
    property AutoSourceSwitchToggle injected: null
    readonly property AutoSourceSwitchToggle model: root.injected !== null ? root.injected : own
    readonly property Item control: row.control

    implicitWidth: root.model.shown ? row.implicitWidth : 0
    implicitHeight: root.model.shown ? row.implicitHeight : 0
    visible: root.model.shown

    AutoSourceSwitchToggle {
        id: own
        content: root.injected === null ? root.app : null
        shownAsTarget: root.shownAsTarget
    }
    SettingsToggleRow {
        id: row
        objectName: "autoSourceSwitchRow"
        anchors.fill: parent
        enabled: root.model.interactive
        title: root.model.title
        subtitle: root.model.subtitle
        value: root.model.value
        onToggled: (value) => root.model.toggle(value)
    }
}
