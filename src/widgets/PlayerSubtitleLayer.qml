pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Core

// The current subtitle line over the whole video area, drawn in the user's
// subtitle style: a box behind it, or outline or shadow copies of the text.
Item {
    id: layer
    required property string text
    required property subtitleViewConfiguration look

    visible: layer.text.length > 0

    Item {
        id: line
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: layer.look.paddingBottom
        width: Math.min(front.implicitWidth, layer.width - 2 * layer.look.paddingSide)
        height: front.implicitHeight

        Rectangle {
            anchors.fill: parent
            anchors.margins: -4
            visible: layer.look.hasBackground
            color: layer.look.backgroundColor
        }
        Repeater {
            model: layer.look.shadowOffsets
            delegate: Text {
                required property point modelData
                x: modelData.x
                y: modelData.y
                width: line.width
                text: layer.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                lineHeight: layer.look.lineHeight
                color: layer.look.shadowColor
                font: front.font
            }
        }
        Text {
            id: front
            objectName: "subtitleLine"
            width: parent.width
            text: layer.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            lineHeight: layer.look.lineHeight
            color: layer.look.textColor
            font.family: layer.look.fontFamily.length > 0 ? layer.look.fontFamily : Qt.application.font.family
            font.pixelSize: layer.look.fontSize
            font.weight: layer.look.fontWeight
        }
    }
}
