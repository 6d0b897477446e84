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
    // The row whose corners follow its place in the card: the row itself,
    // or the row inside a SettingsTarget.
    function cornersOf(row) {
        if (row.topRadius !== undefined) return row
        const inner = row.children.length > 0 ? row.children[0] : null
        return inner && inner.topRadius !== undefined ? inner : null
    }
    function layoutRows() {
        const offsets = []
        const shown = []
        let y = 0
        for (let i = 0; i < rowColumn.children.length; ++i) {
            const row = rowColumn.children[i]
            row.width = Qt.binding(() => rowColumn.width)
            if (!row.visible || row.height <= 0) continue
            if (shown.length > 0) offsets.push(y)
            shown.push(row)
            y += row.height
        }
        root.dividerOffsets = offsets
        // Grouped: the first and last rows take the card's outer corners.
        for (let j = 0; j < shown.length; ++j) {
            const corners = root.cornersOf(shown[j])
            if (!corners) continue
            const inner = Theme.radiusMedium
            const outer = root.grouped ? Theme.radiusLarge : inner
            const top = j === 0 ? outer : inner
            const bottom = j === shown.length - 1 ? outer : inner
            if (corners.topRadius !== top) corners.topRadius = top
            if (corners.bottomRadius !== bottom) corners.bottomRadius = bottom
        }
    }
    Connections {
        target: rowColumn
        function onImplicitHeightChanged() { root.layoutRows() }
    }
}
