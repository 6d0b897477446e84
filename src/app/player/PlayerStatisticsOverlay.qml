pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Domain
import Ombrix.Kit

// The playback statistics over the video: a frosted panel in the top end
// corner (64 px below the top, 12 from the edge, at most 320 wide and 70 %
// of the height tall) with a header (gauge glyph, title, close button) and
// one line per row, the label dimmed in a 110 px column and the value in
// tabular figures; a spinner until the first rows arrive.
Item {
    id: panel
    required property PlayerStatistics model
    property Item backdrop: null

    anchors.top: parent.top
    anchors.right: parent.right
    anchors.topMargin: 64
    anchors.rightMargin: 12
    // Set by the layer that places the panel: 70 % of the player's height.
    property real maximumHeight: 0
    readonly property real bodyHeight: panel.model.loading ? 20 : rowsColumn.implicitHeight

    width: Math.min(320, parent.width - 24)
    height: Math.min(header.height + column.spacing + panel.bodyHeight + 24, panel.maximumHeight)

    FrostedContainer {
        anchors.fill: parent
        backdrop: panel.backdrop
        radius: 12
        color: "#B3101010"
        borderColor: "#26FFFFFF"
        borderWidth: 1
    }
    Column {
        id: column
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8
        Row {
            id: header
            width: parent.width
            spacing: 8
            OmbrixIcon {
                anchors.verticalCenter: parent.verticalCenter
                glyph: panel.model.glyph
                size: 18
                color: Theme.primary
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 18 - closeButton.width - 16
                text: AppLocalizations.playerStatsTitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: "white"
                font.pixelSize: 15
                font.weight: Font.Bold
            }
            OmbrixIconButton {
                id: closeButton
                objectName: "playerStatisticsClose"
                anchors.verticalCenter: parent.verticalCenter
                glyph: PlayerGlyphs.close
                label: AppLocalizations.close
                onClicked: panel.model.toggle()
            }
        }
        OmbrixCircularProgress {
            visible: panel.model.loading
            width: 20
            height: 20
            strokeWidth: 2
        }
        Flickable {
            id: rowsView
            visible: !panel.model.loading
            width: parent.width
            height: Math.max(0, panel.height - 24 - header.height - column.spacing)
            contentHeight: rowsColumn.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            Column {
                id: rowsColumn
                width: rowsView.width
                spacing: 2
                Repeater {
                    model: panel.model.rows
                    delegate: Row {
                        id: line
                        required property string label
                        required property string value
                        width: rowsColumn.width
                        Text {
                            width: 110
                            text: line.label
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: "#99FFFFFF"
                            font.pixelSize: 12
                        }
                        Text {
                            width: line.width - 110
                            text: line.value
                            textFormat: Text.PlainText
                            wrapMode: Text.WrapAnywhere
                            color: "white"
                            font.pixelSize: 12
                            font.family: PlayerViewRules.tabularFamily
                        }
                    }
                }
            }
        }
    }
}
