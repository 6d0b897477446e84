pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import QtQuick.Window
import Ombrix.Runtime
import Ombrix.App
import Ombrix.Auth

// A decorative, tilted wall of film posters fading into the page. Ignores
// pointer input and stays out of the accessibility tree. With no posters
// (loading, failed or none yet) every tile shows its plain backing.
Item {
    id: root
    property int columns: 4
    property int minTiles: 3
    // Where the wall fades out (an AuthMosaic.Alignment).
    property int alignment: AuthMosaic.Alignment.none
    // The poster addresses; by default those of the showcase cell.
    property list<string> posters: root.binding && root.binding.value ? root.binding.value : []
    readonly property AppContent app: StartupGate.content as AppContent
    readonly property ProviderBinding binding: root.app ? root.app.showcasePosters(root) : null
    readonly property AuthMosaicModel wall: wallModel
    readonly property bool reducedMotion: StartupGate ? StartupGate.reducedMotion === true : false

    clip: true
    enabled: false
    Accessible.ignored: true

    AuthMosaicModel {
        id: wallModel
        columns: root.columns
        minTiles: root.minTiles
        boxWidth: root.width
        boxHeight: root.height
        devicePixelRatio: Screen.devicePixelRatio > 0 ? Screen.devicePixelRatio : 1
        posters: root.posters
        alignment: root.alignment
        rightToLeft: Qt.application.layoutDirection === Qt.RightToLeft
        dark: Theme.dark
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    // The wall, clipped on the side the fade points to (ArtworkFadeEdge).
    Item {
        id: clipBox
        x: wallModel.clipX
        y: wallModel.clipY
        width: wallModel.clipWidth
        height: wallModel.clipHeight
        clip: true

        Item {
            id: wallBox
            objectName: "authMosaicWall"
            x: -clipBox.x
            y: -clipBox.y
            width: root.width
            height: root.height
            rotation: wallModel.tilt
            scale: wallModel.wallScale

            Repeater {
                model: wallModel
                delegate: Item {
                    id: tile
                    required property real tileX
                    required property real tileY
                    required property real tileWidth
                    required property real tileHeight
                    required property int tone
                    required property string poster
                    x: tile.tileX
                    y: tile.tileY
                    width: tile.tileWidth
                    height: tile.tileHeight

                    Rectangle {
                        anchors.fill: parent
                        radius: wallModel.cornerRadius
                        color: tile.tone === 0 ? Theme.card : tile.tone === 1 ? Theme.raised : Theme.raisedHigh
                    }
                    Image {
                        anchors.fill: parent
                        visible: tile.poster.length > 0
                        source: NetworkImages.source(tile.poster)
                        sourceSize.width: wallModel.decodeWidth
                        fillMode: Image.PreserveAspectCrop
                        asynchronous: true
                        cache: false
                        opacity: status === Image.Ready ? 1 : 0
                        Behavior on opacity {
                            NumberAnimation { duration: root.reducedMotion ? 0 : 180 }
                        }
                    }
                    // Rounds the poster's corners: a band in the page colour
                    // around the tile whose inner edge is the tile's outline.
                    Rectangle {
                        x: -4
                        y: -4
                        width: parent.width + 8
                        height: parent.height + 8
                        radius: wallModel.cornerRadius + 4
                        color: "transparent"
                        border.width: 4
                        border.color: Theme.background
                        visible: tile.poster.length > 0
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: wallModel.cornerRadius
                        color: "transparent"
                        border.width: 1
                        border.color: Theme.hairline
                    }
                }
            }
        }
    }

    // The fade into the page: linear from the side opposite the alignment
    // to the side it points to, else radial from the centre.
    Rectangle {
        id: fade
        objectName: "authMosaicFade"
        anchors.fill: parent
        visible: wallModel.fadeKind !== AuthMosaic.FadeKind.radial
        readonly property color page: Theme.background
        readonly property bool flip: wallModel.fadeTowardsLeft
        function stopColor(i) {
            const o = wallModel.fadeOpacities;
            return Qt.rgba(page.r, page.g, page.b, i < o.length ? o[i] : 1)
        }
        function stopPosition(i) {
            const p = wallModel.fadePositions;
            const at = i < p.length ? p[i] : 1;
            return flip ? 1 - at : at
        }
        gradient: Gradient {
            orientation: wallModel.fadeKind === AuthMosaic.FadeKind.horizontal ? Gradient.Horizontal : Gradient.Vertical
            GradientStop { position: fade.stopPosition(0); color: fade.stopColor(0) }
            GradientStop { position: fade.stopPosition(1); color: fade.stopColor(1) }
            GradientStop { position: fade.stopPosition(2); color: fade.stopColor(2) }
        }
    }
    Shape {
        anchors.fill: parent
        visible: wallModel.fadeKind === AuthMosaic.FadeKind.radial
        ShapePath {
            strokeWidth: -1
            fillGradient: RadialGradient {
                centerX: root.width / 2
                centerY: root.height / 2
                focalX: root.width / 2
                focalY: root.height / 2
                centerRadius: wallModel.fadeRadius * Math.min(root.width, root.height)
                GradientStop { position: 0; color: fade.stopColor(0) }
                GradientStop { position: 1; color: fade.stopColor(1) }
            }
            startX: 0; startY: 0
            PathLine { x: root.width; y: 0 }
            PathLine { x: root.width; y: root.height }
            PathLine { x: 0; y: root.height }
            PathLine { x: 0; y: 0 }
        }
    }
}
