import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// One card of a desktop episode strip: the still (blurred while masked,
// dimmed when watched), a scrim, the caption, the watched button and the
// progress bar. A click plays, a right click opens the actions.
Item {
    id: card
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
    required property bool showWatchedButton
    required property bool masked
    property bool current: false
    property int cacheWidth: 332
    signal play()
    signal actions()
    signal toggleWatched()

    width: 332
    height: 187
    Accessible.role: Accessible.Button
    Accessible.name: card.label + " " + card.title

    // The glow of the card in progress.
    Rectangle {
        anchors.fill: parent
        anchors.margins: -3
        radius: 15
        visible: card.inProgress
        color: "transparent"
        border.width: 3
        border.color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.25)
    }
    Rectangle {
        id: tile
        anchors.fill: parent
        radius: 12
        color: Theme.card
        clip: true

        EpisodeSpoilerMask {
            anchors.fill: parent
            masked: card.masked
            opacity: card.watched ? 0.6 : 1
            visible: card.image.length > 0
            EpisodeThumbnailImage {
                anchors.fill: parent
                url: card.image
                secondUrl: card.secondImage
                masked: card.masked
                cacheWidth: card.cacheWidth
            }
        }
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0.0; color: Qt.rgba(0, 0, 0, 24 / 255) }
                GradientStop { position: 0.42; color: Qt.rgba(0, 0, 0, 48 / 255) }
                GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 230 / 255) }
            }
        }
        EpisodeCardOverlay {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 10
            label: card.label
            title: card.title
            plot: card.plot
            duration: card.duration
            rating: card.rating
            airDate: card.airDate
            plotMasked: card.masked
        }
        // The bar: full and muted when watched, the played share otherwise.
        Item {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 3
            visible: card.inProgress || card.watched
            Rectangle { anchors.fill: parent; color: "#66000000" }
            Rectangle {
                x: Qt.application.layoutDirection === Qt.RightToLeft ? parent.width - width : 0
                height: parent.height
                width: parent.width * Math.max(0, Math.min(1, card.progress))
                color: card.watched ? Theme.mutedText : Theme.primary
            }
        }
    }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        cursorShape: Qt.PointingHandCursor
        onClicked: mouse => {
            if (mouse.button === Qt.RightButton)
                card.actions()
            else
                card.play()
        }
    }
    EpisodeWatchedButton {
        anchors.top: parent.top
        anchors.right: parent.right
        visible: card.showWatchedButton
        watched: card.watched
        onToggled: card.toggleWatched()
    }
    Rectangle {
        anchors.fill: parent
        radius: 12
        color: "transparent"
        border.width: card.inProgress || card.current ? 2 : 1
        border.color: card.inProgress || card.current ? Theme.primary : Theme.outline
    }
}
