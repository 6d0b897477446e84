import QtQuick
import QtQuick.Layouts

// The caption of an episode card: its "S01 · E02" label, the title (at most
// `titleLines` lines) and the plot, the plot blurred while `plotMasked`.
ColumnLayout {
    id: caption
    property string label
    property string title
    property string plot
    property bool compact: false
    property bool plotMasked: false
    property int titleLines: 2

    spacing: 2
    Text {
        Layout.fillWidth: true
        text: caption.label
        textFormat: Text.PlainText
        color: "#CCFFFFFF"
        font.pixelSize: 11
        font.weight: Font.DemiBold
    }
    Text {
        Layout.fillWidth: true
        text: caption.title
        textFormat: Text.PlainText
        color: "white"
        font.pixelSize: 15
        font.weight: Font.DemiBold
        wrapMode: Text.Wrap
        maximumLineCount: caption.titleLines
        elide: Text.ElideRight
    }
    EpisodeSpoilerMask {
        Layout.fillWidth: true
        Layout.preferredHeight: plotText.implicitHeight
        visible: caption.plot.length > 0 && !caption.compact
        masked: caption.plotMasked
        textMode: true
        Text {
            id: plotText
            width: parent.width
            text: caption.plot
            textFormat: Text.PlainText
            color: "#B3FFFFFF"
            font.pixelSize: 12
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
}
