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
    // Made once the tab has its categories (the home's groups): the chips'
    // read runs first, the home's snapshot after it.
    function make() {
        if (entry.home === null && entry.tab.status !== LiveTabModel.Status.loading)
            entry.home = entry.tab.createHome(entry)
    }
    Component.onCompleted: entry.make()
    Connections {
        target: entry.tab
        function onStatusChanged() { entry.make() }
    }

    Binding {
        target: entry.home
        property: "enabled"
        value: entry.tab.active && entry.pageActive
        when: entry.home !== null
    }
    // Made over the frames after the tab's first one: the chips show at
    // once, the home's sections as they are ready.
    Loader {
        anchors.fill: parent
        active: entry.home !== null
        asynchronous: true
        focus: true
        sourceComponent: LiveHomeView {
            model: entry.home
        }
    }
}
