import QtQuick
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Kit

// The text block at the foot of an episode card: the label pill, the title
// (at most `titleLines` lines), the plot (blurred while `plotMasked`) and a
// row of the duration, the rating and the air date at its end. The texts
// come formatted: an empty one is left out.
ColumnLayout {
    id: caption
    property string label
    property string title
    property string plot
    property string duration
    property string rating
    property string airDate
    // TV rows: the larger title, two lines by default.
    property bool large: false
    // The player's compact browser leaves the plot out.
    property bool compact: false
    property bool plotMasked: false
    property int titleLines: caption.large ? 2 : 1

    spacing: 0
    Rectangle {
        Layout.bottomMargin: 5
        implicitWidth: labelText.implicitWidth + 14
        implicitHeight: labelText.implicitHeight + 6
        radius: 24
        color: "#AD000000"
        Text {
            id: labelText
            anchors.centerIn: parent
            text: caption.label
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 11 * Theme.textScale
            font.weight: Font.DemiBold
        }
    }
    Text {
        Layout.fillWidth: true
        text: caption.title
        textFormat: Text.PlainText
        color: "white"
        font.family: Theme.titleSmall.font.family
        font.pixelSize: Theme.titleSmall.font.pixelSize * (caption.large ? 1.15 : 1)
        font.weight: Font.Bold
        lineHeight: caption.large ? 1.05 : 1
        wrapMode: Text.Wrap
        maximumLineCount: caption.titleLines
        elide: Text.ElideRight
    }
    EpisodeSpoilerMask {
        Layout.fillWidth: true
        Layout.topMargin: 2
        Layout.preferredHeight: plotText.implicitHeight
        visible: caption.plot.length > 0 && !caption.compact
        masked: caption.plotMasked
        textMode: true
        Text {
            id: plotText
            width: parent.width
            text: caption.plot
            textFormat: Text.PlainText
            color: "#D1FFFFFF"
            font: Theme.labelSmall.font
            lineHeight: 1.2
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: 6
        visible: caption.duration.length > 0 || caption.rating.length > 0 || caption.airDate.length > 0
        spacing: 0
        Text {
            visible: caption.duration.length > 0
            text: caption.duration
            textFormat: Text.PlainText
            color: "white"
            font.family: Theme.labelSmall.font.family
            font.pixelSize: Theme.labelSmall.font.pixelSize
            font.weight: Font.DemiBold
        }
        Item {
            visible: caption.duration.length > 0 && caption.rating.length > 0
            implicitWidth: 8
        }
        OmbrixIcon {
            visible: caption.rating.length > 0
            glyph: Glyphs.star
            size: 13
            color: "#FFFBBF24"
        }
        Text {
            visible: caption.rating.length > 0
            Layout.leftMargin: 2
            text: caption.rating
            textFormat: Text.PlainText
            color: "white"
            font.family: Theme.labelSmall.font.family
            font.pixelSize: Theme.labelSmall.font.pixelSize
            font.weight: Font.DemiBold
        }
        Item { Layout.fillWidth: true }
        Text {
            visible: caption.airDate.length > 0
            text: caption.airDate
            textFormat: Text.PlainText
            color: "#C2FFFFFF"
            font: Theme.labelSmall.font
        }
    }
}
