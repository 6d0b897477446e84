pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Settings

// The simultaneous-playback switch (kept by the backend). Nothing is drawn
// until the local value has been read.
Item {
    id: root
    property AppContent app
    // A model made by a test or a screenshot, else the row's own.
    property MultiScreenToggle injected: null
    readonly property MultiScreenToggle model: root.injected !== null ? root.injected : own
    readonly property Item control: row.control

    implicitWidth: root.model.loaded ? row.implicitWidth : 0
    implicitHeight: root.model.loaded ? row.implicitHeight : 0
    visible: root.model.loaded

    MultiScreenToggle {
        id: own
        content: root.injected === null ? root.app : null
    }
    SettingsToggleRow {
        id: row
        objectName: "multiScreenRow"
        anchors.fill: parent
        title: root.model.title
        subtitle: root.model.subtitle
        value: root.model.value
        onToggled: (value) => root.model.toggle(value)
    }
}
