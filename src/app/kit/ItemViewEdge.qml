import QtQuick

// The header or footer of an item view declared in a file whose components
// are bound (`pragma ComponentBehavior: Bound`). Qt 6.4's views make their
// header and footer in a context of their own, which a bound component
// refuses: the view then shows none and logs "Component is not ready" on
// every later try. `component` is what the view takes: it is declared here,
// in a file without that pragma, and shows `content`, an item the caller
// declares (with bindings into its own file) and the edge the view makes
// holds. The edge is as large as its content; the view may make it again
// (on a model reset), and the new edge takes the content over.
//
//   ItemViewEdge {
//       id: more
//       content: Item { width: list.width; height: list.model.hasMore ? 56 : 0 }
//   }
//   ListView { footer: more.component }
QtObject {
    id: edge
    property Item content
    readonly property Component component: Component {
        Item {
            id: holder
            width: edge.content ? edge.content.width : 0
            height: edge.content ? edge.content.height : 0
            Component.onCompleted: if (edge.content) edge.content.parent = holder
            Component.onDestruction: {
                if (edge.content && edge.content.parent === holder) edge.content.parent = null
            }
        }
    }
}
