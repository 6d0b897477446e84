import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// A week without announced episodes inside the window.
Flickable {
    id: empty
    property string title
    property string subtitle
    contentHeight: Math.max(empty.height, box.height + 48)
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    Column {
        id: box
        x: 24
        width: empty.width - 48
        anchors.verticalCenter: parent.verticalCenter
        OmbrixIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            glyph: Glyphs.inbox
            size: 56
            color: Theme.mutedText
        }
        Item { width: 1; height: 16 }
        Text {
            objectName: "calendarEmptyTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: empty.title
            textFormat: Text.PlainText
            font.pixelSize: 17
            font.weight: 600
            color: Theme.text
        }
        Item { width: 1; height: 6 }
        Text {
            objectName: "calendarEmptySubtitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: empty.subtitle
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: Theme.onSurfaceVariant
        }
    }
}
