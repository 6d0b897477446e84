import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// The empty view: a glyph tile, a title, a message and, with both a label
// and an action, a call to action with a plus glyph.
Item {
    id: root
    property string glyph: Glyphs.inbox
    property string title
    property string message
    property string actionLabel
    // Whether the caller handles `actionTriggered`.
    property bool hasAction: false
    signal actionTriggered()

    // As wide as the text column and its margins want, within the parent:
    // a view that only centres it still gets lines of readable length.
    implicitWidth: root.parent ? Math.min(424, root.parent.width) : 424
    implicitHeight: column.implicitHeight + 64

    EmptyStateLogic {
        id: logic
        actionLabel: root.actionLabel
        hasAction: root.hasAction
    }

    Flickable {
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight + 64)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: column
            anchors.centerIn: parent
            width: Math.min(360, root.width - 64)
            spacing: 0

            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 72
                height: 72
                radius: 22
                color: Theme.card
                OmbrixIcon {
                    anchors.centerIn: parent
                    glyph: root.glyph
                    size: 32
                    color: Theme.mutedText
                }
            }
            Item { width: 1; height: 24 }
            Text {
                objectName: "emptyStateTitle"
                width: parent.width
                text: root.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                font: Theme.headlineLarge.font
                color: Theme.text
                Accessible.role: Accessible.Heading
                Accessible.name: root.title
            }
            Item { width: 1; height: 8 }
            Text {
                width: parent.width
                text: root.message
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                font: Theme.bodyMedium.font
                color: Theme.mutedText
            }
            Item { width: 1; height: 24; visible: logic.showAction }
            OmbrixFilledButton {
                objectName: "emptyStateAction"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: logic.showAction
                glyph: logic.actionGlyph
                text: root.actionLabel
                onClicked: root.actionTriggered()
            }
        }
    }
}
