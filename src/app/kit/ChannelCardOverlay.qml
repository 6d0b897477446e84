pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// The marks few items carry over a poster card's artwork, made by the card
// (over its chrome) while its row has any beside the rating: the new,
// unavailable, favourite, new-episode and watched marks with the progress
// line, the source chip, the large card's texts and a download, in that
// order. They are read from the item's model object.
//
// A grid makes the layers of a page's cards in one frame, and most items
// carry one or two marks: each mark but the source chip (which a list of
// several sources puts on every card) is made by a Repeater of one while it
// is shown, and none of its items and bindings exist before.
Item {
    id: overlay
    required property ChannelCard card
    anchors.fill: parent
    clip: true
    Item {
        anchors.fill: parent
        Repeater {
            model: overlay.card.model.isNew ? 1 : 0
            delegate: Rectangle {
                objectName: "channelCardNew"
                x: 6
                y: 6
                width: newText.implicitWidth + 10
                height: newText.implicitHeight + 4
                radius: height / 2
                color: Theme.primary
                Text {
                    id: newText
                    anchors.centerIn: parent
                    text: AppLocalizations.newContent
                    textFormat: Text.PlainText
                    color: Theme.onPrimary
                    font.pixelSize: 9
                    font.weight: Font.ExtraBold
                }
            }
        }

        Repeater {
            model: overlay.card.model.comingSoon ? 1 : 0
            delegate: Rectangle {
                objectName: "channelCardUnavailable"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 26
                gradient: Gradient {
                    GradientStop { position: 0; color: "transparent" }
                    GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.85) }
                }
                Text {
                    objectName: "channelCardUnavailableText"
                    anchors.centerIn: parent
                    text: AppLocalizations.unavailable
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: 10
                    font.weight: Font.Bold
                }
            }
        }

        Repeater {
            model: overlay.card.model.showFavorite ? 1 : 0
            delegate: Rectangle {
                objectName: "channelCardHeart"
                anchors.right: parent.right
                anchors.rightMargin: 6
                y: overlay.card.model.favoriteTop
                width: 28
                height: 28
                radius: 14
                color: Qt.rgba(0, 0, 0, 0.55)
                z: 2
                OmbrixHeartIcon {
                    anchors.centerIn: parent
                    width: 18
                    height: 18
                    filled: overlay.card.model.favorite
                    color: overlay.card.model.favorite ? Theme.danger : "white"
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: overlay.card.cards.toggleFavorite(overlay.card.index)
                }
            }
        }

        Repeater {
            model: overlay.card.model.newEpisodes > 0 ? 1 : 0
            delegate: NewEpisodeBadge {
                objectName: "channelCardNewEpisodes"
                anchors.right: parent.right
                anchors.rightMargin: 6
                y: 6
                count: overlay.card.model.newEpisodes
                Accessible.ignored: true
            }
        }

        Repeater {
            model: overlay.card.model.watched ? 1 : 0
            delegate: Rectangle {
                objectName: "channelCardWatched"
                anchors.fill: parent
                color: Qt.rgba(0, 0, 0, 0.5)
                Rectangle {
                    x: 6
                    y: 6
                    width: watchedRow.implicitWidth + 10
                    height: watchedRow.implicitHeight + 4
                    radius: height / 2
                    color: Theme.primary
                    Row {
                        id: watchedRow
                        anchors.centerIn: parent
                        spacing: 3
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: Glyphs.check
                            font.pixelSize: 12
                            color: Theme.onPrimary
                            textFormat: Text.PlainText
                            font.family: Theme.iconFamily
                            Accessible.ignored: true
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: AppLocalizations.watched
                            textFormat: Text.PlainText
                            color: Theme.onPrimary
                            font.pixelSize: 9
                            font.weight: Font.ExtraBold
                        }
                    }
                }
            }
        }

        Repeater {
            model: overlay.card.model.showProgress ? 1 : 0
            delegate: OmbrixLinearProgress {
                objectName: "channelCardProgress"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 3
                minimumHeight: 3
                determinate: true
                animate: false
                value: overlay.card.model.progress
                color: Theme.primary
                backgroundColor: Qt.rgba(1, 1, 1, 0.15)
            }
        }
    }

    Rectangle {
        objectName: "channelCardSource"
        visible: overlay.card.model.sourceName.length > 0
        anchors.left: parent.left
        anchors.leftMargin: 4
        anchors.bottom: parent.bottom
        anchors.bottomMargin: overlay.card.model.showProgress ? 6 : 4
        width: Math.min(sourceText.implicitWidth + 8, overlay.width - 8)
        height: sourceText.implicitHeight + 2
        radius: 4
        color: Qt.rgba(0, 0, 0, 0.65)
        Text {
            id: sourceText
            anchors.centerIn: parent
            width: parent.width - 8
            text: overlay.card.model.sourceName
            textFormat: Text.PlainText
            color: Qt.rgba(1, 1, 1, 0.7)
            font.pixelSize: 8
            font.weight: Font.DemiBold
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }

    Repeater {
        model: overlay.card.cards.cardStyle === ChannelCardsModel.Large ? 1 : 0
        delegate: Column {
            objectName: "channelCardLargeTexts"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            anchors.bottomMargin: overlay.card.model.sourceName.length > 0 ? 24 : 12
            spacing: 4
            Text {
                width: parent.width
                text: overlay.card.title
                textFormat: Text.PlainText
                color: "white"
                font.family: Theme.titleMedium.font.family
                font.pointSize: Theme.titleMedium.font.pointSize
                font.weight: Font.Bold
                style: Text.Raised
                styleColor: Qt.rgba(0, 0, 0, 0.5)
                maximumLineCount: overlay.card.titleLines
                wrapMode: Text.Wrap
                elide: Text.ElideRight
            }
            Text {
                readonly property int lines: overlay.card.cards.descriptionLines(overlay.height)
                width: parent.width
                visible: overlay.card.model.description.length > 0 && lines > 0
                text: overlay.card.model.description
                textFormat: Text.PlainText
                color: Qt.rgba(1, 1, 1, 0.85)
                font: Theme.bodySmall.font
                maximumLineCount: Math.max(1, lines)
                wrapMode: Text.Wrap
                elide: Text.ElideRight
            }
            Text {
                width: parent.width
                visible: overlay.card.model.subtitleLine.length > 0
                text: overlay.card.model.subtitleLine
                textFormat: Text.PlainText
                color: Qt.rgba(1, 1, 1, 0.7)
                font: Theme.labelSmall.font
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }
    }

    Repeater {
        model: overlay.card.model.downloading ? 1 : 0
        delegate: Rectangle {
            objectName: "channelCardDownload"
            anchors.fill: parent
            color: Qt.rgba(0, 0, 0, 0.5)
            OmbrixCircularProgress {
                anchors.centerIn: parent
                width: 40
                height: 40
                determinate: overlay.card.model.downloadFraction > 0
                value: overlay.card.model.downloadFraction
                color: "white"
                trackColor: Qt.rgba(1, 1, 1, 0.2)
                strokeWidth: 3
                roundCap: true
            }
            Text {
                anchors.centerIn: parent
                visible: overlay.card.model.downloadText.length > 0
                text: overlay.card.model.downloadText
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 9
                font.weight: Font.Bold
            }
            Text {
                anchors.centerIn: parent
                visible: overlay.card.model.downloadText.length === 0
                text: Glyphs.download
                font.pixelSize: 16
                color: "white"
                textFormat: Text.PlainText
                font.family: Theme.iconFamily
                Accessible.ignored: true
            }
        }
    }
}
