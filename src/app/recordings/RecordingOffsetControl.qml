pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Recordings

// A minute margin: the label, then a row with the decrement step, the
// value text centred and the increment step. Without `changeable` both
// steps are disabled; a step that would leave −180..180 is disabled.
FocusScope {
    id: root
    property string label
    property int value: 0
    property bool changeable: true
    property bool canDecrease: true
    property bool canIncrease: true
    property bool autofocus: false
    property bool kit: false
    signal changeRequested(int value)

    implicitWidth: 320
    implicitHeight: column.implicitHeight
    activeFocusOnTab: false

    Component.onCompleted: if (root.autofocus) Qt.callLater(() => (decrease.enabled ? decrease : increase).forceActiveFocus(Qt.TabFocusReason))

    Column {
        id: column
        width: root.width
        spacing: 4
        Text {
            text: root.label
            textFormat: Text.PlainText
            font: Theme.labelLarge.font
            color: Theme.mutedText
        }
        Item {
            width: parent.width
            height: Math.max(decrease.implicitHeight, 40)
            OmbrixIconButton {
                id: decrease
                objectName: "offsetDecrease"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                glyph: Glyphs.minus
                label: root.label
                activeFocusOnTab: true
                enabled: root.changeable && root.canDecrease
                KeyNavigation.right: increase
                onClicked: root.changeRequested(root.value - 1)
            }
            Text {
                objectName: "offsetValue"
                anchors.left: decrease.right
                anchors.right: increase.left
                anchors.verticalCenter: parent.verticalCenter
                horizontalAlignment: Text.AlignHCenter
                text: RecordingTexts.offset(root.value)
                textFormat: Text.PlainText
                font: Theme.bodyLarge.font
                color: Theme.text
            }
            OmbrixIconButton {
                id: increase
                objectName: "offsetIncrease"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                glyph: Glyphs.plus
                label: root.label
                activeFocusOnTab: true
                enabled: root.changeable && root.canIncrease
                KeyNavigation.left: decrease
                onClicked: root.changeRequested(root.value + 1)
            }
        }
    }
}
