import QtQuick
import QtQuick.Window
import Ombrix.Runtime
import Ombrix.Kit

// The poster card of a live channel, a film or a series in every list and
// grid: the artwork with the item's marks, the title area, the focus ring.
// Its roles come from `cards` (ChannelCardsModel), which also decides what a
// key, a tap, a secondary click or the heart does. Without a home row style
// the list sets the width (grid cells); the height follows it.
FocusScope {
    id: card
    required property ChannelCardsModel cards
    required property int index
    required property string title
    required property int titleLines
    required property bool live
    required property string artworkUrl
    required property int decodeCap
    required property bool coverArtwork
    required property bool isNew
    required property bool watched
    required property real progress
    required property bool showProgress
    required property string programmeTitle
    required property string sourceName
    required property bool comingSoon
    required property bool showFavorite
    required property bool favorite
    required property real favoriteTop
    required property string newEpisodesText
    required property int newEpisodes
    required property bool showRating
    required property string ratingText
    required property real ratingBottom
    required property bool downloading
    required property real downloadFraction
    required property string downloadText
    required property string description
    required property string subtitleLine
    required property string accessibleLabel

    readonly property int cardStyle: card.cards.cardStyle
    readonly property bool styled: card.cardStyle !== ChannelCardsModel.Plain
    readonly property bool wideArt: card.cardStyle === ChannelCardsModel.Wide
                                    || card.cardStyle === ChannelCardsModel.Large
    readonly property bool large: card.cardStyle === ChannelCardsModel.Large
    readonly property bool tv: card.cards.tv
    // A map (width, rowHeight, imageHeight), or undefined for a plain card.
    readonly property var styledSize: card.styled && card.Window.window
        ? card.cards.cardSize(card, card.Window.window.width, card.Window.window.height)
        : undefined
    // 0 unfocused … 1 focused; 0 … 1 pressed.
    property real focusValue: card.activeFocus ? 1 : 0
    property real pressValue: 0

    Behavior on focusValue { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }

    implicitWidth: card.styled && card.styledSize ? card.styledSize.width : 150
    implicitHeight: art.height + (card.large ? 0 : footerTitle.height + 8
                                  + (footerProgramme.active ? footerProgramme.height + 2 : 0))
    activeFocusOnTab: true
    scale: (card.tv ? 1 : 1 + 0.05 * card.focusValue) * (1 - 0.03 * card.pressValue)
    z: card.activeFocus ? 1 : 0
    Accessible.role: Accessible.Button
    Accessible.name: card.accessibleLabel
    Accessible.onPressAction: card.cards.tapped(card.index)

    Keys.onPressed: (event) => {
        if (card.cards.keyPressed(card.index, event.key, event.modifiers, event.isAutoRepeat))
            event.accepted = true
    }
    Keys.onReleased: (event) => {
        if (card.cards.keyReleased(card.index, event.key, event.isAutoRepeat))
            event.accepted = true
    }
    onActiveFocusChanged: {
        if (card.activeFocus)
            card.cards.focusGained(card.index, card)
        else
            card.cards.focusLost(card.index)
    }
    Component.onCompleted: card.cards.cardShown(card.index, card)
    Component.onDestruction: card.cards.cardHidden(card.index, card)

    function press(down: bool) {
        pressAnimation.stop()
        pressAnimation.to = down ? 1 : 0
        pressAnimation.duration = down ? 90 : 150
        pressAnimation.start()
    }
    NumberAnimation {
        id: pressAnimation
        target: card
        property: "pressValue"
        easing.type: Easing.BezierSpline
        easing.bezierCurve: [0.2, 0.0, 0.0, 1.0, 1.0, 1.0]
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onPressed: (mouse) => { if (mouse.button === Qt.LeftButton) card.press(true) }
        onReleased: card.press(false)
        onCanceled: card.press(false)
        onClicked: (mouse) => {
            if (mouse.button === Qt.RightButton)
                card.cards.secondaryClicked(card.index)
            else
                card.cards.tapped(card.index)
        }
    }

    // The shadow outside TV mode. Marks that few items show are loaded only
    // while shown, so that a grid makes its cards quickly.
    Rectangle {
        visible: !card.tv
        x: art.x - 2
        y: art.y + 3
        width: art.width + 4
        height: art.height + 4
        radius: 14
        color: Qt.rgba(0, 0, 0, 0.3)
    }

    Rectangle {
        id: art
        objectName: "channelCardArtwork"
        width: card.width
        height: card.wideArt ? card.width * 9 / 16 : card.width * 1.5
        radius: 12
        color: Theme.card
        clip: true

        Text {
            objectName: "channelCardPlaceholder"
            anchors.centerIn: parent
            visible: image.status !== Image.Ready
            text: card.artworkUrl.length === 0 ? Glyphs.tvMinimal
                 : image.status === Image.Error ? Glyphs.imageOff : Glyphs.clapperboard
            font.pixelSize: 28
            color: Qt.rgba(1, 1, 1, 0.12)
            textFormat: Text.PlainText
            font.family: Theme.iconFamily
            Accessible.ignored: true
        }
        Image {
            id: image
            anchors.fill: parent
            visible: card.artworkUrl.length > 0
            source: card.artworkUrl.length > 0 ? NetworkImages.source(card.artworkUrl) : ""
            sourceSize.width: NetworkImages.decodeWidth(card.width, card.Screen.devicePixelRatio > 0
                                                        ? card.Screen.devicePixelRatio : 1,
                                                        card.decodeCap)
            fillMode: card.coverArtwork ? Image.PreserveAspectCrop : Image.PreserveAspectFit
            asynchronous: true
            cache: false
        }
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: card.large && card.styledSize ? card.styledSize.imageHeight * 0.8 : 60
            gradient: Gradient {
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.6) }
            }
        }

        Rectangle {
            objectName: "channelCardRating"
            visible: card.showRating
            x: 6
            anchors.bottom: parent.bottom
            anchors.bottomMargin: card.ratingBottom
            width: ratingStar.implicitWidth + 3 + ratingText.implicitWidth + 10
            height: Math.max(ratingStar.implicitHeight, ratingText.implicitHeight) + 4
            radius: 8
            color: Qt.rgba(0, 0, 0, 0.75)
            border.color: Qt.rgba(1, 1, 1, 0.16)
            border.width: 1
            Accessible.ignored: true
            Text {
                id: ratingStar
                x: 5
                anchors.verticalCenter: parent.verticalCenter
                text: Glyphs.star
                font.pixelSize: 14
                color: "#FBBF24"
                textFormat: Text.PlainText
                font.family: Theme.iconFamily
                Accessible.ignored: true
            }
            Text {
                id: ratingText
                objectName: "channelCardRatingText"
                anchors.left: ratingStar.right
                anchors.leftMargin: 3
                anchors.verticalCenter: parent.verticalCenter
                text: card.ratingText
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 11
                font.weight: Font.Bold
            }
        }

        Loader {
            active: card.isNew || card.comingSoon || card.showFavorite
                    || card.newEpisodesText.length > 0 || card.watched || card.showProgress
            sourceComponent: Component {
                Item {
                    width: art.width
                    height: art.height
                    Rectangle {
                        objectName: "channelCardNew"
                        visible: card.isNew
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

                    Rectangle {
                        objectName: "channelCardUnavailable"
                        visible: card.comingSoon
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

                    Rectangle {
                        objectName: "channelCardHeart"
                        visible: card.showFavorite
                        anchors.right: parent.right
                        anchors.rightMargin: 6
                        y: card.favoriteTop
                        width: 28
                        height: 28
                        radius: 14
                        color: Qt.rgba(0, 0, 0, 0.55)
                        z: 2
                        OmbrixHeartIcon {
                            anchors.centerIn: parent
                            width: 18
                            height: 18
                            filled: card.favorite
                            color: card.favorite ? Theme.danger : "white"
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: card.cards.toggleFavorite(card.index)
                        }
                    }

                    NewEpisodeBadge {
                        objectName: "channelCardNewEpisodes"
                        anchors.right: parent.right
                        anchors.rightMargin: 6
                        y: 6
                        count: card.newEpisodes
                        Accessible.ignored: true
                    }

                    Rectangle {
                        objectName: "channelCardWatched"
                        visible: card.watched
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

                    OmbrixLinearProgress {
                        objectName: "channelCardProgress"
                        visible: card.showProgress
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        height: 3
                        minimumHeight: 3
                        determinate: true
                        animate: false
                        value: card.progress
                        color: Theme.primary
                        backgroundColor: Qt.rgba(1, 1, 1, 0.15)
                    }
                }
            }
        }

        Loader {
            active: card.sourceName.length > 0
            anchors.left: parent.left
            anchors.leftMargin: 4
            anchors.bottom: parent.bottom
            anchors.bottomMargin: card.showProgress ? 6 : 4
            sourceComponent: Component {
                Rectangle {
                    objectName: "channelCardSource"
                    width: Math.min(sourceText.implicitWidth + 8, art.width - 8)
                    height: sourceText.implicitHeight + 2
                    radius: 4
                    color: Qt.rgba(0, 0, 0, 0.65)
                    Text {
                        id: sourceText
                        anchors.centerIn: parent
                        width: parent.width - 8
                        text: card.sourceName
                        textFormat: Text.PlainText
                        color: Qt.rgba(1, 1, 1, 0.7)
                        font.pixelSize: 8
                        font.weight: Font.DemiBold
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
            }
        }

        Loader {
            active: card.large || card.downloading
            sourceComponent: Component {
                Item {
                    width: art.width
                    height: art.height
                    Column {
                        objectName: "channelCardLargeTexts"
                        visible: card.large
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        anchors.leftMargin: 12
                        anchors.rightMargin: 12
                        anchors.bottomMargin: card.sourceName.length > 0 ? 24 : 12
                        spacing: 4
                        Text {
                            width: parent.width
                            text: card.title
                            textFormat: Text.PlainText
                            color: "white"
                            font.family: Theme.titleMedium.font.family
                            font.pointSize: Theme.titleMedium.font.pointSize
                            font.weight: Font.Bold
                            style: Text.Raised
                            styleColor: Qt.rgba(0, 0, 0, 0.5)
                            maximumLineCount: card.titleLines
                            wrapMode: Text.Wrap
                            elide: Text.ElideRight
                        }
                        Text {
                            readonly property int lines: card.cards.descriptionLines(art.height)
                            width: parent.width
                            visible: card.description.length > 0 && lines > 0
                            text: card.description
                            textFormat: Text.PlainText
                            color: Qt.rgba(1, 1, 1, 0.85)
                            font: Theme.bodySmall.font
                            maximumLineCount: Math.max(1, lines)
                            wrapMode: Text.Wrap
                            elide: Text.ElideRight
                        }
                        Text {
                            width: parent.width
                            visible: card.subtitleLine.length > 0
                            text: card.subtitleLine
                            textFormat: Text.PlainText
                            color: Qt.rgba(1, 1, 1, 0.7)
                            font: Theme.labelSmall.font
                            maximumLineCount: 1
                            elide: Text.ElideRight
                        }
                    }

                    Rectangle {
                        objectName: "channelCardDownload"
                        visible: card.downloading
                        anchors.fill: parent
                        color: Qt.rgba(0, 0, 0, 0.5)
                        OmbrixCircularProgress {
                            anchors.centerIn: parent
                            width: 40
                            height: 40
                            determinate: card.downloadFraction > 0
                            value: card.downloadFraction
                            color: "white"
                            trackColor: Qt.rgba(1, 1, 1, 0.2)
                            strokeWidth: 3
                            roundCap: true
                        }
                        Text {
                            anchors.centerIn: parent
                            visible: card.downloadText.length > 0
                            text: card.downloadText
                            textFormat: Text.PlainText
                            color: "white"
                            font.pixelSize: 9
                            font.weight: Font.Bold
                        }
                        Text {
                            anchors.centerIn: parent
                            visible: card.downloadText.length === 0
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
        }

    }

    Loader {
        active: card.focusValue > 0
        anchors.fill: art
        sourceComponent: Component {
            Rectangle {
                objectName: "channelCardFocusRing"
                radius: 12
                color: "transparent"
                border.color: Theme.primary
                border.width: (card.tv ? 3.5 : 2.5) * card.focusValue
                opacity: card.focusValue
            }
        }
    }

    // The title area under the artwork: the title, then a live channel's
    // programme.
    Text {
        id: footerTitle
        objectName: "channelCardTitle"
        visible: !card.large
        anchors.top: art.bottom
        anchors.topMargin: 8
        width: card.width
        text: card.title
        textFormat: Text.PlainText
        color: Theme.onSurface
        font: Theme.titleSmall.font
        lineHeight: card.live ? 1.0 : 1.4
        maximumLineCount: card.titleLines
        wrapMode: Text.Wrap
        elide: Text.ElideRight
    }
    Loader {
        id: footerProgramme
        visible: !card.large
        active: card.live && card.programmeTitle.length > 0
        anchors.top: footerTitle.bottom
        anchors.topMargin: 2
        width: card.width
        sourceComponent: Component {
            Text {
                objectName: "channelCardProgramme"
                text: card.programmeTitle
                textFormat: Text.PlainText
                color: Theme.onSurfaceVariant
                font: Theme.labelSmall.font
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }
    }
}
