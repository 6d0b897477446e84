import QtQuick
import Ombrix.Runtime
import Ombrix.Domain
import Ombrix.Kit

// One card of the in-player channel row: logo (or the placeholder glyph),
// the title, the programme on air (or "Live broadcast"), its start and end
// times around a 3 px progress bar. The playing card has an accent border
// and title; the key cursor's card a white focus ring around it.
Item {
    id: card
    required property string title
    required property string programmeLine
    required property string imageUrl
    required property string startText
    required property string endText
    required property bool hasTimes
    required property bool selected
    required property bool focused
    required property real progress
    property bool reducedMotion: false
    signal tapped()

    readonly property color accent: "#F2EBE0"
    Accessible.role: Accessible.Button
    Accessible.name: card.title + ", " + card.programmeLine
    Accessible.selected: card.selected
    Accessible.focused: card.focused

    Rectangle {
        anchors.fill: parent
        anchors.margins: -4
        radius: 22
        color: "transparent"
        border.width: 2
        border.color: "white"
        visible: card.focused
    }
    Rectangle {
        id: frame
        anchors.fill: parent
        radius: 18
        color: "#E6080808"
        border.width: card.selected ? 1.5 : 1
        border.color: card.selected ? card.accent : "#14FFFFFF"
        Behavior on border.color { ColorAnimation { duration: card.reducedMotion ? 0 : 160; easing.type: Easing.OutCubic } }
    }
    Column {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 0
        Rectangle {
            width: parent.width
            height: 48
            radius: 10
            color: "#0FFFFFFF"
            Image {
                id: logo
                anchors.fill: parent
                anchors.margins: 5
                source: NetworkImages.source(card.imageUrl)
                sourceSize.width: NetworkImages.decodeWidth(100, card.Screen.devicePixelRatio > 0 ? card.Screen.devicePixelRatio : 1)
                fillMode: Image.PreserveAspectFit
                asynchronous: true
                cache: false
                visible: logo.status === Image.Ready
            }
            OmbrixIcon {
                anchors.centerIn: parent
                visible: logo.status !== Image.Ready
                glyph: PlayerGlyphs.channels
                size: 20
                color: "#40FFFFFF"
            }
        }
        Item { width: 1; height: 8 }
        Text {
            width: parent.width
            text: card.title
            textFormat: Text.PlainText
            color: card.selected ? card.accent : "white"
            font.pixelSize: 13 * Theme.textScale
            font.weight: card.selected ? Font.Black : Font.Bold
            elide: Text.ElideRight
            maximumLineCount: 1
            Behavior on color { ColorAnimation { duration: card.reducedMotion ? 0 : 160; easing.type: Easing.OutCubic } }
        }
        Item { width: 1; height: 3 }
        Text {
            objectName: "playerChannelCardProgramme"
            width: parent.width
            text: card.programmeLine
            textFormat: Text.PlainText
            color: "#8CFFFFFF"
            font.pixelSize: 11 * Theme.textScale
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Item { width: 1; height: 8 }
        Row {
            width: parent.width
            spacing: card.hasTimes ? 5 : 0
            Text {
                id: startLabel
                visible: card.hasTimes
                text: card.startText
                color: "#73FFFFFF"
                font.pixelSize: 10 * Theme.textScale
            }
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - (card.hasTimes ? startLabel.width + endLabel.width + 10 : 0)
                height: 3
                radius: 1.5
                color: "#26FFFFFF"
                Rectangle {
                    objectName: "playerChannelCardBar"
                    width: parent.width * card.progress
                    height: parent.height
                    radius: 1.5
                    color: card.accent
                }
            }
            Text {
                id: endLabel
                visible: card.hasTimes
                text: card.endText
                color: "#73FFFFFF"
                font.pixelSize: 10 * Theme.textScale
            }
        }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: card.tapped()
    }
}
