pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Ombrix.Runtime
import Ombrix.Devices

// The device code as two framed strips of square cells with a dash between
// them, always left to right; read out as one label, character by character.
Row {
    id: code
    required property string firstGroup
    required property string restGroup
    required property string spokenCode
    required property tvLoginLayout layout

    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true
    spacing: code.layout.groupGap
    Accessible.role: Accessible.StaticText
    Accessible.name: code.spokenCode

    component Strip: Rectangle {
        id: strip
        required property string characters
        visible: characters.length > 0
        width: cells.width + 2
        height: cells.height + 2
        radius: 10
        color: Theme.raised
        border.color: Theme.strongOutline
        border.width: 1
        Row {
            id: cells
            x: 1
            y: 1
            Repeater {
                model: strip.characters.split("")
                Row {
                    id: cell
                    required property string modelData
                    required property int index
                    Rectangle {
                        visible: cell.index > 0
                        width: 1
                        height: code.layout.cellSize
                        color: Theme.strongOutline
                    }
                    Label {
                        width: code.layout.cellSize
                        height: code.layout.cellSize
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        text: cell.modelData
                        textFormat: Text.PlainText
                        font.family: Theme.titleLarge.font.family
                        font.pixelSize: code.layout.codeFontSize
                        font.weight: Font.DemiBold
                        lineHeight: 1.2
                        color: Theme.text
                    }
                }
            }
        }
    }

    Strip { characters: code.firstGroup }
    Rectangle {
        visible: code.restGroup.length > 0
        anchors.verticalCenter: parent.verticalCenter
        width: 12
        height: 1
        color: Theme.mutedText
    }
    Strip { characters: code.restGroup }
}
