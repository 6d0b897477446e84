import QtQuick
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Kit

// A label and its value on a source's information panel: the label takes
// three fifths of the width (muted), the value two fifths (semibold, in the
// colour of its `tone`: "success", "error", "warning" or none).
RowLayout {
    id: root
    property string label
    property string value
    property string tone
    spacing: 8
    Text {
        Layout.fillWidth: true
        Layout.preferredWidth: 60
        Layout.topMargin: 6
        Layout.bottomMargin: 6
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
        color: root.tone === "success" ? Theme.success
             : root.tone === "error" ? Theme.error
             : root.tone === "warning" ? Theme.warning : Theme.text
    }
}
