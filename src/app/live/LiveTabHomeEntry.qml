import QtQuick
import Ombrix.Live

// The live home as an entry of the live tab, on a model the tab makes for
// it (its groups are the tab's categories). It runs while the tab is
// active and this page is the one shown.
FocusScope {
    id: entry
    objectName: "liveTabHome"
    required property LiveTabModel tab
    property bool pageActive: true
    property LiveHomeModel home: null
    Component.onCompleted: entry.home = entry.tab.createHome(entry)

    Binding {
        target: entry.home
        property: "enabled"
        value: entry.tab.active && entry.pageActive
        when: entry.home !== null
    }
    Loader {
        anchors.fill: parent
        active: entry.home !== null
        focus: true
        sourceComponent: LiveHomeView {
            model: entry.home
        }
    }
}
