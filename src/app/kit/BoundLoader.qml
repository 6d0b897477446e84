import QtQuick

// A Loader for a component of a file whose components are bound (`pragma
// ComponentBehavior: Bound`). Qt 6.4's Loader makes its item in a context of
// its own, which such a component refuses: nothing is loaded, and the reason
// only reaches the log. This one makes `sourceComponent` through a Repeater,
// whose delegates are made in their component's own context. As a Loader:
// `item` exists while `active`, takes this item's size (whose implicit size
// is the item's) and has the focus within it.
//
//   BoundLoader {
//       anchors.fill: parent
//       active: false
//       sourceComponent: DiscoverWizard { onClosed: page.leave() }
//   }
FocusScope {
    id: loader
    property bool active: true
    property Component sourceComponent
    readonly property Item item: made.count > 0 ? made.itemAt(0) : null

    implicitWidth: loader.item ? loader.item.implicitWidth : 0
    implicitHeight: loader.item ? loader.item.implicitHeight : 0

    Repeater {
        id: made
        model: loader.active && loader.sourceComponent !== null ? 1 : 0
        delegate: loader.sourceComponent
        onItemAdded: (index, item) => {
            item.width = Qt.binding(() => loader.width)
            item.height = Qt.binding(() => loader.height)
            item.focus = true
        }
    }
}
