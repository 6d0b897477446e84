import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// One episode card of a TV episode list: 304 × 140 at the trailing edge,
// the still (blurred while masked, dimmed when watched), a scrim, the large
// caption, the watched badge and the bar; the accent border while focused
// or in progress. Keys are the panel's; a click plays, a right click or a
// press held opens the actions.
FocusScope {
    id: row
    required property int index
    required property string label
    required property string title
    required property string plot
    required property string duration
    required property string rating
    required property string airDate
    required property string image
    required property string secondImage
    required property bool watched
    required property bool inProgress
    required property real progress
    required property bool masked
    property int cacheWidth: 332
    signal play()
    signal actions()

    height: 140
    Accessible.role: Accessible.Button
    Accessible.name: row.label + " " + row.title

    Rectangle {
        id: card
        width: 304
        height: 140
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        radius: 12
        color: Theme.raised
        clip: true

        EpisodeSpoilerMask {
            anchors.fill: parent
            visible: row.image.length > 0
            masked: row.masked
            opacity: row.watched ? 0.55 : 1
            EpisodeThumbnailImage {
                anchors.fill: parent
                url: row.image
                secondUrl: row.secondImage
                masked: row.masked
                cacheWidth: row.cacheWidth
                boxColor: Theme.raised
            }
        }
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0.0; color: Qt.rgba(0, 0, 0, 20 / 255) }
                GradientStop { position: 0.38; color: Qt.rgba(0, 0, 0, 82 / 255) }
                GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 242 / 255) }
            }
        }
        EpisodeCardOverlay {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 12
            large: true
            label: row.label
            title: row.title
            plot: row.plot
            duration: row.duration
            rating: row.rating
            airDate: row.airDate
            plotMasked: row.masked
        }
        Rectangle {
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 8
            visible: row.watched
            width: 24
            height: 24
            radius: 12
            color: Qt.rgba(Theme.success.r, Theme.success.g, Theme.success.b, 0.9)
            OmbrixIcon {
                anchors.centerIn: parent
                glyph: Glyphs.check
                size: 15
                color: "white"
            }
        }
        Item {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 3
            visible: row.inProgress || row.watched
            Rectangle { anchors.fill: parent; color: "#66000000" }
            Rectangle {
                x: Qt.application.layoutDirection === Qt.RightToLeft ? parent.width - width : 0
                height: parent.height
                width: parent.width * Math.max(0, Math.min(1, row.progress))
                color: row.watched ? Theme.mutedText : Theme.primary
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: 12
            color: "transparent"
            border.width: row.activeFocus || row.inProgress ? 2 : 1
            border.color: row.activeFocus || row.inProgress ? Theme.primary : Theme.hairline
        }
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            pressAndHoldInterval: 500
            onClicked: mouse => mouse.button === Qt.RightButton ? row.actions() : row.play()
            onPressAndHold: row.actions()
        }
    }
}
