import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Recordings

// An empty tab: the icon, the message and the hint to use the TV guide.
Column {
    id: root
    property string message
    spacing: 8
    topPadding: 48
    OmbrixIcon {
        anchors.horizontalCenter: parent.horizontalCenter
        glyph: Glyphs.tvMinimal
        size: 48
        color: Theme.onSurfaceVariant
    }
    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        text: root.message
        textFormat: Text.PlainText
        font: Theme.titleMedium.font
        color: Theme.text
    }
    Text {
        width: root.width
        horizontalAlignment: Text.AlignHCenter
        text: RecordingTexts.emptyHint
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Theme.bodyMedium.font
        color: Theme.mutedText
    }
}
