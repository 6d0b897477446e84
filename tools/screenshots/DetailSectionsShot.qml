import QtQuick
import Ombrix.Runtime
import Ombrix.Details

// A film page's related rows on a given model, from the top of the rows.
Rectangle {
    id: root
    property DetailSectionsModel given
    color: Theme.scaffoldBackground
    Flickable {
        anchors.fill: parent
        contentHeight: rows.height
        DetailSections {
            id: rows
            width: root.width
            sections: root.given
        }
    }
}
