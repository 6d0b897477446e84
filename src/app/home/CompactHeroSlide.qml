import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Home

// One compact slide of the home hero: the backdrop (scaled up by the feed's
// scroll with `zoom`) under its scrim, and the centred column of the label,
// the title or its logo, the metadata line and the button. A tap anywhere
// or the button opens the title.
Item {
    id: compact
    required property HomeHeroModel model
    required property int pageIndex
    // The hero's sizes (HomeHeroModel.layout).
    required property var sizes
    property real dpr: 1
    property bool reducedMotion: false
    // The title's roles (an Instantiator's object of the hero).
    property var item: null
    // The feed's offset from its start, scaling the backdrop up as the feed
    // scrolls (`zoom`: the phones' motion).
    property bool zoom: false
    property real feedOffset: 0
    readonly property int slideIndex: compact.pageIndex % Math.max(1, compact.model.count)
    readonly property bool hasIndicators: compact.model.count > 1
    readonly property real available: compact.height
    readonly property real fraction: 1 - compact.sizes.textExtra / Math.max(1, compact.available)
    readonly property real artworkHeight: 0.88 * compact.fraction * compact.available
    objectName: "featured-page-" + compact.pageIndex

    Rectangle { anchors.fill: parent; color: Theme.card }
    Item {
        readonly property rect box: compact.model.artworkClip(compact.width, compact.artworkHeight)
        x: box.x
        y: box.y
        width: box.width
        height: box.height
        clip: true
        Image {
            id: backdrop
            width: compact.width
            height: compact.artworkHeight
            source: compact.item && compact.item.backdropUrl.length > 0 ? NetworkImages.source(compact.item.backdropUrl) : ""
            sourceSize.width: NetworkImages.coverDecodeWidth(compact.dpr,
                                                             compact.item && compact.item.backdropLandscape ? 16 / 9 : 2 / 3,
                                                             compact.artworkHeight, compact.width)
            fillMode: Image.PreserveAspectCrop
            verticalAlignment: Image.AlignTop
            asynchronous: true
            cache: false
            opacity: backdrop.status === Image.Ready ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: compact.reducedMotion ? 0 : 200 } }
            transform: Scale {
                objectName: "featuredBackdropZoom"
                // About the point (0, -0.25) of the artwork's box: its
                // centre, three eighths down.
                origin.x: backdrop.width / 2
                origin.y: 0.375 * backdrop.height
                xScale: compact.zoom ? compact.model.backdropZoom(compact.feedOffset, compact.artworkHeight) : 1
                yScale: xScale
            }
        }
    }
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.42 * compact.fraction; color: "transparent" }
            GradientStop { position: 0.5 * compact.fraction; color: Qt.rgba(Theme.background.r, Theme.background.g, Theme.background.b, 0.12) }
            GradientStop { position: 0.59 * compact.fraction; color: Qt.rgba(Theme.background.r, Theme.background.g, Theme.background.b, 0.76) }
            GradientStop { position: 0.78 * compact.fraction; color: Qt.rgba(Theme.background.r, Theme.background.g, Theme.background.b, 0.94) }
            GradientStop { position: 0.98 * 0.88 * compact.fraction; color: Theme.background }
        }
    }
    TapHandler {
        onTapped: compact.model.open(compact.slideIndex)
    }
    Column {
        id: column
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: compact.hasIndicators ? 42 : 16
        width: Math.min(480, compact.width - 48)
        spacing: 0
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: AppLocalizations.featured.toUpperCase()
            textFormat: Text.PlainText
            color: Theme.onSurface
            font.pixelSize: 11 * Theme.textScale
            font.bold: true
            // Spaced capitals; a joined script (Arabic) keeps its letters joined.
            font.letterSpacing: compact.LayoutMirroring.enabled ? 0 : 1.8
        }
        Item { width: 1; height: 8 }
        Item {
            width: column.width
            height: compactLogo.visible ? compactLogo.height : compactTitle.height
            Image {
                id: compactLogo
                anchors.horizontalCenter: parent.horizontalCenter
                width: 0.86 * column.width
                height: 72
                visible: compact.sizes.compactLogo && compact.item !== null
                         && compact.item.logoUrl.length > 0 && compactLogo.status !== Image.Error
                source: visible ? NetworkImages.source(compact.item.logoUrl) : ""
                sourceSize.width: NetworkImages.decodeWidth(360, compact.dpr, 960)
                fillMode: Image.PreserveAspectFit
                asynchronous: true
                cache: false
                Accessible.role: Accessible.Heading
                Accessible.name: compact.item ? compact.item.title : ""
            }
            Text {
                id: compactTitle
                width: column.width
                visible: !compactLogo.visible || (compactLogo.status === Image.Loading && compact.model.firstSetupPreview)
                text: compact.item ? compact.item.title : ""
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                color: Theme.onSurface
                font.pixelSize: 34 * Theme.textScale
                font.weight: Font.Bold
                font.letterSpacing: -0.025 * 34
                lineHeight: 1.08
                maximumLineCount: 2
                wrapMode: Text.WordWrap
                elide: Text.ElideRight
                Accessible.role: Accessible.Heading
            }
        }
        Item { width: 1; height: 8 }
        Text {
            width: column.width
            text: compact.item ? compact.item.metadata : ""
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            color: Theme.onSurface
            font.pixelSize: 13 * Theme.textScale
            font.weight: Font.Medium
            lineHeight: 1.3
            maximumLineCount: 2
            wrapMode: Text.WordWrap
            elide: Text.ElideRight
        }
        Item { width: 1; height: 16 }
        OmbrixFilledButton {
            objectName: "featuredAction-" + compact.pageIndex
            anchors.horizontalCenter: parent.horizontalCenter
            text: compact.item && compact.item.live ? AppLocalizations.play : AppLocalizations.info
            glyph: compact.item && compact.item.live ? Glyphs.play : Glyphs.info
            glyphSize: compact.item && compact.item.live ? 18 : 16
            minimumHeight: compact.item && compact.item.live ? 48 : 40
            onClicked: compact.model.open(compact.slideIndex)
        }
    }
}
