pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// The card the live tab shows while a source still syncs its live
// channels: a bubble with the live icon, the title and the text, three
// pulsing dots and the status pills, in a list that always scrolls (pull
// gestures keep working). Its texts are given (fixed French texts).
Flickable {
    id: root
    objectName: "liveTabWaitingCard"
    property string title
    property string body
    // The pills: the main catalogue's first when it syncs.
    property list<string> pills
    property bool contentSyncing: false
    property bool reducedMotion: false
    readonly property real inset: Responsive.horizontalPadding(root.width)

    contentWidth: width
    contentHeight: Math.max(height + 1, card.height + 96 + 120)
    boundsBehavior: Flickable.DragOverBounds
    clip: true

    Rectangle {
        id: card
        y: 96
        width: Math.min(560, root.width - 2 * root.inset)
        x: (root.width - width) / 2
        height: column.implicitHeight + 56
        radius: 28
        color: Theme.surfaceContainer
        border.color: Theme.hairline

        Column {
            id: column
            x: 28
            y: 28
            width: card.width - 56
            spacing: 16

            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 92
                height: 92
                radius: 46
                color: Theme.primary
                OmbrixIcon {
                    objectName: "liveTabWaitingIcon"
                    anchors.centerIn: parent
                    glyph: Glyphs.tv
                    size: 40
                    // The content colour of the primary bubble: the themes
                    // whose primary is light draw it dark.
                    color: Theme.onPrimary
                }
            }
            Text {
                objectName: "liveTabWaitingTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: root.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.headlineSmall.font
                color: Theme.onSurface
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: root.body
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.mutedText
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 8
                Repeater {
                    model: [Theme.primary, Theme.tertiary, Theme.secondary]
                    delegate: Rectangle {
                        id: dot
                        required property color modelData
                        required property int index
                        width: 10
                        height: 10
                        radius: 5
                        color: dot.modelData
                        SequentialAnimation on opacity {
                            running: dot.visible && KitStyle.windowShown && !root.reducedMotion
                            loops: Animation.Infinite
                            PauseAnimation { duration: dot.index * 150 }
                            NumberAnimation { from: 0.35; to: 1; duration: 600 }
                            NumberAnimation { from: 1; to: 0.35; duration: 600 }
                        }
                    }
                }
            }
            Flow {
                width: parent.width
                spacing: 8
                Repeater {
                    model: root.pills
                    // The main catalogue's pill in the primary colour, the live
                    // channels' with the live icon in the tertiary one.
                    delegate: WaitingStatusPill {
                        required property string modelData
                        required property int index
                        readonly property bool main: root.contentSyncing && index === 0
                        objectName: "liveTabWaitingPill"
                        glyph: main ? "" : Glyphs.tv
                        text: modelData
                        tint: main ? Theme.primary : Theme.tertiary
                    }
                }
            }
        }
    }
}
