pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Downloads

// The floating progress banner: the first active download, 80 above the
// bottom edge, either a row (at most 480 wide, centred) or a small disc at
// the end edge. Tapping the disc expands it; tapping the row opens
// "/downloads". Hidden while the player is in front (`suppressed`).
Item {
    id: root
    property DownloadBannerModel model
    property bool suppressed: false
    readonly property bool active: root.model !== null && root.model.shown && !root.suppressed
    readonly property bool small: root.model !== null && root.model.minimized
    visible: root.active || card.opacity > 0
    // Size, corners and place animate only while the banner changes form
    // or comes into view, never when the window is resized.
    property bool morphing: false
    property bool rising: false
    onSmallChanged: {
        root.morphing = true
        morphEnd.restart()
    }
    onActiveChanged: {
        root.rising = true
        riseEnd.restart()
    }
    Timer {
        id: morphEnd
        interval: 400
        onTriggered: root.morphing = false
    }
    Timer {
        id: riseEnd
        interval: 450
        onTriggered: root.rising = false
    }

    Rectangle {
        id: card
        objectName: "downloadBanner"
        readonly property real rowWidth: Math.min(480, root.width - 32)
        width: root.small ? 56 : card.rowWidth
        height: 56
        radius: root.small ? 28 : 16
        x: root.small ? root.width - width - 16 : (root.width - width) / 2
        y: root.height - height - 80 + (root.active ? 0 : 24)
        opacity: root.active ? 1 : 0
        color: Theme.raisedHigh
        border.width: 1
        border.color: Theme.hairline
        Behavior on width {
            enabled: root.morphing
            NumberAnimation { duration: 350; easing.type: Easing.OutCubic }
        }
        Behavior on radius {
            enabled: root.morphing
            NumberAnimation { duration: 350 }
        }
        Behavior on x {
            enabled: root.morphing
            NumberAnimation { duration: 350; easing.type: Easing.OutCubic }
        }
        Behavior on y {
            enabled: root.rising
            NumberAnimation { duration: 400; easing.type: Easing.OutCubic }
        }
        Behavior on opacity { NumberAnimation { duration: 400 } }

        TapHandler { onTapped: root.model.tap() }

        Item {
            id: ring
            x: 8
            width: 40
            height: 40
            anchors.verticalCenter: parent.verticalCenter
            OmbrixCircularProgress {
                anchors.fill: parent
                determinate: root.model !== null && root.model.fraction > 0
                value: root.model ? root.model.fraction : 0
                strokeWidth: 3
            }
            Text {
                anchors.centerIn: parent
                visible: root.model !== null && root.model.percent.length > 0
                text: root.model ? root.model.percent : ""
                textFormat: Text.PlainText
                font: Theme.labelSmall.font
                color: Theme.text
            }
            OmbrixIcon {
                anchors.centerIn: parent
                visible: root.model !== null && root.model.percent.length === 0
                glyph: Glyphs.download
                size: 18
                color: Theme.text
            }
        }

        Row {
            anchors.left: ring.right
            anchors.leftMargin: 12
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            opacity: root.small ? 0 : 1
            visible: opacity > 0
            Behavior on opacity { NumberAnimation { duration: 200 } }

            Column {
                width: parent.width - (more.visible ? more.width + 4 : 0) - 2 * 44
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    width: parent.width
                    text: root.model ? root.model.title : ""
                    textFormat: Text.PlainText
                    font: Theme.titleMedium.font
                    color: Theme.text
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Text {
                    objectName: "downloadBannerStatus"
                    width: parent.width
                    text: root.model ? root.model.statusLine : ""
                    textFormat: Text.PlainText
                    font: Theme.bodySmall.font
                    color: Theme.mutedText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
            Rectangle {
                id: more
                objectName: "downloadBannerMore"
                visible: root.model !== null && root.model.more.length > 0
                anchors.verticalCenter: parent.verticalCenter
                width: moreText.implicitWidth + 16
                height: 24
                radius: 12
                color: Theme.primaryContainer
                Text {
                    id: moreText
                    anchors.centerIn: parent
                    text: root.model ? root.model.more : ""
                    textFormat: Text.PlainText
                    font: Theme.labelMedium.font
                    color: Theme.onPrimaryContainer
                }
            }
            OmbrixIconButton {
                objectName: "downloadBannerMinimize"
                anchors.verticalCenter: parent.verticalCenter
                glyph: Glyphs.chevronDown
                label: AppLocalizations.hide
                onClicked: root.model.minimize()
            }
            OmbrixIconButton {
                objectName: "downloadBannerCancel"
                anchors.verticalCenter: parent.verticalCenter
                glyph: Glyphs.x
                label: AppLocalizations.cancel
                onClicked: root.model.cancel()
            }
        }
    }
}
