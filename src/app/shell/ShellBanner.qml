import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App

// A progress pill of the main shell (sync, TMDB matching): a small spinner
// and one line of text on a tint at 12 %. Swiped away horizontally it stays
// hidden until `shown` turns false; the next `shown` brings it back.
Item {
    id: root
    property string text
    property color tint: Theme.secondary
    property bool shown: false
    property real maxWidth: 480
    property bool dismissed: false
    readonly property bool reducedMotion: StartupGate?.reducedMotion ?? false

    onShownChanged: if (!root.shown) root.dismissed = false
    visible: root.shown && !root.dismissed
    implicitWidth: Math.min(content.implicitWidth + 28, root.maxWidth)
    implicitHeight: 32

    Rectangle {
        id: pill
        width: root.width
        height: root.height
        radius: height / 2
        color: Qt.rgba(root.tint.r, root.tint.g, root.tint.b, 0.12)
        opacity: 1 - Math.min(1, Math.abs(pill.x) / Math.max(1, root.width))

        Row {
            id: content
            anchors.verticalCenter: parent.verticalCenter
            x: 14
            width: pill.width - 28
            spacing: 8
            OmbrixCircularProgress {
                anchors.verticalCenter: parent.verticalCenter
                width: 14
                height: 14
                strokeWidth: 2
            }
            Text {
                objectName: "shellBannerText"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, content.width - 22)
                text: root.text
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Theme.bodySmall.font
                color: Theme.text
            }
        }

        DragHandler {
            id: swipe
            yAxis.enabled: false
            onActiveChanged: {
                if (swipe.active) return
                if (Math.abs(pill.x) > root.width * 0.4) {
                    root.dismissed = true
                    pill.x = 0
                } else {
                    back.restart()
                }
            }
        }
        NumberAnimation {
            id: back
            target: pill
            property: "x"
            to: 0
            duration: root.reducedMotion ? 0 : 200
            easing.type: Easing.OutCubic
        }
    }
}
