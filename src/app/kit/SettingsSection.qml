pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Kit

// A section of a settings page: an optional heading (with `trailing` at its
// end) and explanation, then its rows; `grouped` draws the rows in one card
// with dividers between them. `compactTop` leaves 8 px above it instead of 24.
// Rows go into the default property; each row fills the section's width.
Item {
    id: root
    property string title
    property string subtitle
    property bool compactTop: false
    property bool grouped: false
    // Shown at the end of the heading line (only with a heading).
    property Item trailing: null
    default property alias rows: rowColumn.data
    readonly property real topGap: root.compactTop ? 8 : 24

    implicitWidth: 320
    implicitHeight: root.topGap + header.implicitHeight + card.implicitHeight

    Column {
        id: header
        x: 16
        y: root.topGap
        width: root.width - 32
        spacing: 0
        RowLayout {
            width: parent.width
            visible: root.title.length > 0
            spacing: 12
            Text {
                objectName: "settingsSectionTitle"
                Layout.fillWidth: true
                text: root.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.headlineMedium.font
                color: Theme.text
                Accessible.role: Accessible.Heading
                Accessible.name: root.title
            }
            Item {
                visible: root.trailing !== null
                implicitWidth: root.trailing ? root.trailing.implicitWidth : 0
                implicitHeight: root.trailing ? root.trailing.implicitHeight : 0
                children: root.trailing ? [root.trailing] : []
                Layout.alignment: Qt.AlignVCenter
            }
        }
        Item { width: 1; height: root.title.length > 0 ? 12 : 0 }
        Text {
            width: parent.width
            visible: root.subtitle.length > 0
            text: root.subtitle
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.bodySmall.font
            color: Theme.mutedText
        }
        Item { width: 1; height: root.subtitle.length > 0 ? 12 : 0 }
    }

    Rectangle {
        id: card
        x: 16
        y: header.y + header.implicitHeight
        width: root.width - 32
        implicitHeight: rowColumn.implicitHeight
        height: implicitHeight
        color: root.grouped ? Theme.card : "transparent"
        radius: root.grouped ? Theme.radiusLarge : 0
        border.width: root.grouped ? 1 : 0
        border.color: KitStyle.divider
        clip: root.grouped

        Column {
            id: rowColumn
            width: parent.width
            spacing: 0
            onChildrenChanged: root.layoutRows()
            Component.onCompleted: root.layoutRows()
        }
        // Dividers between consecutive visible rows of a grouped section.
        Repeater {
            model: root.grouped ? root.dividerOffsets : []
            delegate: Rectangle {
                required property real modelData
                x: 16
                y: modelData
                width: card.width - 32
                height: 1
                color: KitStyle.divider
            }
        }
    }

    property list<real> dividerOffsets: []
    function layoutRows() {
        const offsets = []
        let y = 0
        let first = true
        for (let i = 0; i < rowColumn.children.length; ++i) {
            const row = rowColumn.children[i]
            row.width = Qt.binding(() => rowColumn.width)
            if (!row.visible || row.height <= 0) continue
            if (!first) offsets.push(y)
            first = false
            y += row.height
        }
        root.dividerOffsets = offsets
    }
    Connections {
        target: rowColumn
        function onImplicitHeightChanged() { root.layoutRows() }
    }
}
