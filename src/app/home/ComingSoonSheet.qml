import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Home

// The content of the coming-soon sheet: the poster (when there is one),
// the title, the year and rating, "Not Available", the description and,
// for a title with a TMDB id, the favourite button.
Column {
    id: sheet
    required property ComingSoonSheetModel model
    spacing: 16
    padding: 20

    Row {
        spacing: 16
        width: sheet.width - 2 * sheet.padding
        Rectangle {
            objectName: "comingSoonPoster"
            visible: sheet.model.posterUrl.length > 0
            width: 80
            height: 120
            radius: 10
            color: Theme.card
            clip: true
            Image {
                anchors.fill: parent
                source: sheet.model.posterUrl.length > 0 ? NetworkImages.source(sheet.model.posterUrl) : ""
                sourceSize.width: 160
                sourceSize.height: 240
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                cache: false
            }
        }
        Column {
            spacing: 8
            width: parent.width - (sheet.model.posterUrl.length > 0 ? 96 : 0)
            Text {
                objectName: "comingSoonTitle"
                width: parent.width
                text: sheet.model.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                color: Theme.onSurface
                font.pixelSize: 18
                font.weight: Font.Bold
            }
            Row {
                spacing: 10
                Text {
                    visible: sheet.model.yearText.length > 0
                    text: sheet.model.yearText
                    textFormat: Text.PlainText
                    color: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.7)
                    font.pixelSize: 13
                }
                Text {
                    visible: sheet.model.ratingText.length > 0
                    text: Glyphs.star
                    textFormat: Text.PlainText
                    color: "#f5c518"
                    font.family: Theme.iconFamily
                    font.pixelSize: 13
                }
                Text {
                    objectName: "comingSoonRating"
                    visible: sheet.model.ratingText.length > 0
                    text: sheet.model.ratingText
                    textFormat: Text.PlainText
                    color: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.7)
                    font.pixelSize: 13
                }
            }
            Rectangle {
                width: badge.implicitWidth + 16
                height: badge.implicitHeight + 8
                radius: height / 2
                color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.18)
                Text {
                    id: badge
                    objectName: "comingSoonUnavailable"
                    anchors.centerIn: parent
                    text: AppLocalizations.unavailable
                    textFormat: Text.PlainText
                    color: Theme.primary
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                }
            }
        }
    }
    Text {
        objectName: "comingSoonDescription"
        visible: sheet.model.description.length > 0
        width: sheet.width - 2 * sheet.padding
        text: sheet.model.description
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        maximumLineCount: 4
        elide: Text.ElideRight
        color: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.8)
        font.pixelSize: 14
    }
    Row {
        visible: sheet.model.showFavorite
        spacing: 10
        OmbrixHeartIcon {
            objectName: "comingSoonHeart"
            anchors.verticalCenter: parent.verticalCenter
            filled: sheet.model.favorite
        }
        OmbrixOutlinedButton {
            objectName: "comingSoonFavorite"
            tvDialogStyle: true
            text: sheet.model.favoriteLabel
            onClicked: sheet.model.toggleFavorite()
        }
    }
}
