import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// The caption above per-type content counts that tells which number is the
// device's and which the provider's ("Ombrix / Provider"), aligned to the
// end of the line inside the space its creator gives (`spacing`).
Item {
    id: root
    // Left, top, right and bottom space around the caption.
    property real leftSpacing: 0
    property real topSpacing: 0
    property real rightSpacing: 0
    property real bottomSpacing: 0

    implicitWidth: caption.implicitWidth + root.leftSpacing + root.rightSpacing
    implicitHeight: caption.implicitHeight + root.topSpacing + root.bottomSpacing

    Text {
        id: caption
        objectName: "sourceContentCountLegend"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: root.leftSpacing
        anchors.rightMargin: root.rightSpacing
        anchors.topMargin: root.topSpacing
        horizontalAlignment: Text.AlignRight
        text: AppLocalizations.sourceContentCountLegend
        textFormat: Text.PlainText
        elide: Text.ElideLeft
        font.family: TabularFont.family
        font.pointSize: Theme.labelSmall.font.pointSize
        font.weight: Theme.labelSmall.font.weight
        color: Theme.mutedText
    }
}
