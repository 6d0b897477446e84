import QtQuick
import Ombrix.Runtime

// Rows of three cards in a list one row high, each row wrapped in a
// TvCenteredRow; the first row leads up to a header when `withHeader`.
Rectangle {
    id: root
    property bool tv: false
    property bool withHeader: false
    property int ups: 0
    color: "black"

    DirectionalFocusTraversal {}

    ListView {
        id: rows
        objectName: "rowsList"
        width: 600
        height: 280
        cacheBuffer: 0
        spacing: 8
        model: 4
        delegate: TvCenteredRow {
            id: row
            required property int index
            objectName: "row-" + index
            width: 600
            height: 280
            tv: root.tv
            reducedMotion: true
            handlesFirstRowUp: root.withHeader && index === 0
            onFirstRowUp: root.ups++
            Row {
                spacing: 50
                // Odd rows start further in, so "nearest" is not just "same index".
                x: row.index % 2 === 1 ? 120 : 0
                Repeater {
                    model: 3
                    Rectangle {
                        required property int index
                        objectName: "card-" + row.index + "-" + index
                        width: 150
                        height: 280
                        activeFocusOnTab: true
                        color: activeFocus ? "white" : "grey"
                    }
                }
            }
        }
    }
}
