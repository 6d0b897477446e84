import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Sync

// One source's outcome in the recap and the recovery page: the outcome's
// icon, the source's name and the failure or the outcome's label.
Item {
    id: row
    required property syncResultRow result

    implicitHeight: Math.max(20, texts.implicitHeight) + 12
    Accessible.role: Accessible.StaticText
    Accessible.name: row.result.name + ". " + row.result.secondLine

    OmbrixIcon {
        id: icon
        size: 20
        glyph: row.result.glyph
        color: row.result.tone === BootSyncGateModel.Success ? Theme.success : Theme.danger
    }
    Column {
        id: texts
        anchors.left: icon.right
        anchors.leftMargin: 12
        anchors.right: parent.right
        spacing: 2
        Text {
            width: parent.width
            text: row.result.name
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Theme.bodyMedium.font.family
            font.pointSize: Theme.bodyMedium.font.pointSize
            font.weight: Font.Bold
            color: Theme.text
        }
        Text {
            objectName: "syncResultSecondLine"
            width: parent.width
            text: row.result.secondLine
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.bodySmall.font
            color: Theme.mutedText
        }
    }
}
