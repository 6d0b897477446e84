import QtQuick
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Sources

// A label and its value on a source's information panel: the label takes
// three fifths of the width (muted), the value two fifths (semibold, in the
// colour of its `tone`, a SourceCardList.Tone).
RowLayout {
    id: root
    property string label
    property string value
    property int tone: SourceCardList.Plain
    spacing: 8
    Text {
        Layout.fillWidth: true
        Layout.preferredWidth: 60
        Layout.topMargin: 6
        Layout.bottomMargin: 6
        horizontalAlignment: Text.AlignLeft
        text: root.label
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 14 * Theme.textScale
        color: Theme.mutedText
    }
    Text {
        objectName: "sourceDetailValue"
        Layout.fillWidth: true
        Layout.preferredWidth: 40
        horizontalAlignment: Text.AlignRight
        text: root.value
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 14 * Theme.textScale
        font.weight: Font.DemiBold
        font.family: TabularFont.family
        color: root.tone === SourceCardList.Success ? Theme.success
             : root.tone === SourceCardList.Error ? Theme.error
             : root.tone === SourceCardList.Warning ? Theme.warning : Theme.text
    }
}
