pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Domain

// The current subtitle line over the whole video area, drawn in the user's
// subtitle style: a box behind it, or outline or shadow copies of the text.
Item {
    id: subtitleLayer
    required property string text
    required property subtitleViewConfiguration look
    // The mini player draws the same look smaller.
    property real sizeFactor: 1
    // Raised above the bottom bar while the controls show.
    property real lift: 0

    visible: subtitleLayer.text.length > 0

    Item {
        id: line
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: subtitleLayer.look.paddingBottom * subtitleLayer.sizeFactor + subtitleLayer.lift
        width: Math.min(front.implicitWidth, subtitleLayer.width - 2 * subtitleLayer.look.paddingSide * subtitleLayer.sizeFactor)
        height: front.implicitHeight

        Rectangle {
            anchors.fill: parent
            anchors.margins: -4
            visible: subtitleLayer.look.hasBackground
            color: subtitleLayer.look.backgroundColor
        }
        Repeater {
            model: subtitleLayer.look.shadowOffsets
            delegate: Text {
                required property point modelData
                x: modelData.x
                y: modelData.y
                width: line.width
                text: subtitleLayer.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                lineHeight: subtitleLayer.look.lineHeight
                color: subtitleLayer.look.shadowColor
                font: front.font
            }
        }
        Text {
            id: front
            objectName: "subtitleLine"
            width: parent.width
            text: subtitleLayer.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            lineHeight: subtitleLayer.look.lineHeight
            color: subtitleLayer.look.textColor
            font.family: subtitleLayer.look.fontFamily.length > 0 ? subtitleLayer.look.fontFamily : Qt.application.font.family
            font.pixelSize: Math.max(1, subtitleLayer.look.fontSize * subtitleLayer.sizeFactor)
            font.weight: subtitleLayer.look.fontWeight
        }
    }
}
