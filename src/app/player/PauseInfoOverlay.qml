pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Domain

// What is being watched, over a dark corner gradient, once the player has
// been paused with hidden controls for 5 s: "You’re watching", the title's
// logo (or the title), the episode title and the synopsis, bottom left. It
// fades in and rises 12 px over 300 ms (at once with reduced motion) and
// takes no pointer or key events.
Item {
    id: overlay
    required property PauseInfoOverlayModel model
    property bool reducedMotion: false
    readonly property real margin: overlay.width >= 600 ? 48 : 24
    readonly property bool compact: overlay.height < 440

    visible: overlay.model.shown

    Rectangle {
        anchors.fill: parent
        // Transparent at the top right to 70 % black at the bottom left.
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0.0; color: "#B3000000" }
            GradientStop { position: 0.75; color: "#00000000" }
        }
    }
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.25; color: "#00000000" }
            GradientStop { position: 1.0; color: "#99000000" }
        }
    }

    ColumnLayout {
        id: content
        x: overlay.margin
        width: Math.min(520, overlay.width - 2 * overlay.margin)
        y: overlay.height - overlay.margin - content.height + (overlay.visible ? 0 : 12)
        opacity: overlay.visible ? 1 : 0
        spacing: 0
        Behavior on opacity { NumberAnimation { duration: overlay.reducedMotion ? 0 : 300; easing.type: Easing.OutCubic } }
        Behavior on y { NumberAnimation { duration: overlay.reducedMotion ? 0 : 300; easing.type: Easing.OutCubic } }

        Text {
            Layout.fillWidth: true
            text: overlay.model.label
            textFormat: Text.PlainText
            color: "#B3FFFFFF"
            font.pixelSize: 14
        }
        Item { Layout.preferredHeight: 8 }
        Image {
            id: logo
            objectName: "pauseInfoLogo"
            Layout.preferredWidth: 280
            Layout.preferredHeight: overlay.compact ? 64 : 96
            visible: overlay.model.logoUrl.length > 0 && logo.status !== Image.Error
            source: NetworkImages.source(overlay.model.logoUrl)
            sourceSize.width: NetworkImages.decodeWidth(280, logo.Screen.devicePixelRatio > 0 ? logo.Screen.devicePixelRatio : 1, 1000)
            fillMode: Image.PreserveAspectFit
            asynchronous: true
            cache: false
            horizontalAlignment: Image.AlignLeft
            Accessible.name: overlay.model.title
        }
        Text {
            objectName: "pauseInfoTitle"
            Layout.fillWidth: true
            visible: !logo.visible
            text: overlay.model.title
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 28
            font.weight: Font.DemiBold
            lineHeight: 1.15
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        Item {
            Layout.preferredHeight: 8
            visible: subtitleText.visible
        }
        Text {
            id: subtitleText
            objectName: "pauseInfoSubtitle"
            Layout.fillWidth: true
            visible: overlay.model.subtitle.trim().length > 0 && overlay.model.subtitle !== overlay.model.title
            text: overlay.model.subtitle
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 16
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        Item {
            Layout.preferredHeight: 12
            visible: synopsis.visible
        }
        Text {
            id: synopsis
            Layout.fillWidth: true
            Layout.maximumWidth: 460
            visible: overlay.model.description.trim().length > 0
            text: overlay.model.description.trim()
            textFormat: Text.PlainText
            color: "#B3FFFFFF"
            font.pixelSize: overlay.compact ? 13 : 14
            lineHeight: 1.4
            wrapMode: Text.Wrap
            maximumLineCount: overlay.compact ? 3 : 4
            elide: Text.ElideRight
        }
    }
}
