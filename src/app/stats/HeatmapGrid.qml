pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Stats

// Twelve weeks of days as coloured cells, one column per seven days from
// the first day (days after today blank), and a legend from Less to More;
// both scroll sideways when wider than the page. A spinner while the days
// load; "No activity yet" for none or a failure.
Item {
    id: root
    required property StatsScreenModel model
    property real inset: 16
    readonly property real cell: 14
    readonly property real gap: 3
    readonly property color primary: Theme.primary
    implicitHeight: root.model.heatmapKind === StatsView.Kind.content && !root.model.heatmapEmpty
                    ? content.height : 48

    function tint(opacity: real): color {
        return opacity <= 0 ? Theme.raised : Qt.rgba(root.primary.r, root.primary.g, root.primary.b, opacity)
    }

    OmbrixCircularProgress {
        anchors.centerIn: parent
        width: 28
        height: 28
        visible: root.model.heatmapKind === StatsView.Kind.loading
    }
    Text {
        objectName: "heatmapEmpty"
        x: root.inset
        anchors.verticalCenter: parent.verticalCenter
        visible: root.model.heatmapEmpty
        text: AppLocalizations.noActivity
        textFormat: Text.PlainText
        color: Theme.mutedText
        font.pixelSize: 14
    }
    Flickable {
        id: content
        visible: root.model.heatmapKind === StatsView.Kind.content && !root.model.heatmapEmpty
        width: root.width
        height: column.height
        contentWidth: column.width + 2 * root.inset
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentWidth > width
        clip: true
        Column {
            id: column
            x: root.inset
            spacing: 10
            Grid {
                objectName: "heatmapGrid"
                rows: 7
                flow: Grid.TopToBottom
                spacing: root.gap
                Repeater {
                    objectName: "heatmapCells"
                    model: root.model.heatmapCells
                    delegate: Rectangle {
                        required property var modelData  // one row map of the view model
                        width: root.cell
                        height: root.cell
                        radius: 3
                        color: modelData.blank ? "transparent" : root.tint(modelData.opacity)
                    }
                }
            }
            Row {
                spacing: 4
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: AppLocalizations.less
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    color: Theme.mutedText
                }
                Repeater {
                    model: [0, 0.3, 0.5, 0.75, 1]
                    delegate: Rectangle {
                        required property real modelData
                        width: root.cell
                        height: root.cell
                        radius: 3
                        color: root.tint(modelData)
                    }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: AppLocalizations.more
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    color: Theme.mutedText
                }
            }
        }
    }
}
