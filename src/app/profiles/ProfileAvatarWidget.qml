import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Profiles

// A profile's avatar, `size` square with rounded corners (`cornerRadius`,
// 20 % of the size when negative): the picture of its value, a spinner
// while it loads, and the value's icon tile when there is nothing to draw.
// In the avatar picker's grid (`grid`) generated avatars come from the disk
// image cache, the spinner shows only with `showLoadingIndicator`, and the
// stand-in is the grid's neutral tile.
Item {
    id: root
    property string value
    // False: the profile has no avatar value at all.
    property bool hasValue: true
    property string name
    property bool kids: false
    property real size: 48
    property real cornerRadius: -1
    property bool animate: false
    property bool grid: false
    property bool showLoadingIndicator: true
    readonly property real radius: root.cornerRadius < 0 ? root.size * 0.2 : root.cornerRadius
    readonly property color tileColor: picture.tileColor
    readonly property bool loaded: picture.phase === ProfileAvatarPicture.Picture

    implicitWidth: root.size
    implicitHeight: root.size
    Accessible.ignored: true

    ProfileAvatarPicture {
        id: picture
        objectName: "avatarPicture"
        anchors.fill: parent
        value: root.value
        hasValue: root.hasValue
        name: root.name
        kids: root.kids
        animate: root.animate
        grid: root.grid
        radius: root.radius
    }

    // Loading: a small spinner in the square.
    Item {
        anchors.fill: parent
        visible: picture.phase === ProfileAvatarPicture.Loading && (!root.grid || root.showLoadingIndicator)
        OmbrixCircularProgress {
            anchors.centerIn: parent
            width: Math.max(12, root.size * 0.4)
            height: width
            strokeWidth: 2
        }
    }

    // The icon tile: the option's glyph on its colour at 20 %; in the grid
    // the neutral avatar glyph.
    Rectangle {
        objectName: "avatarFallback"
        anchors.fill: parent
        visible: picture.phase === ProfileAvatarPicture.Fallback
                 || (root.grid && !root.showLoadingIndicator && picture.phase === ProfileAvatarPicture.Loading)
        radius: root.radius
        readonly property color ink: root.grid ? Theme.faintText : picture.fallbackColor
        color: Qt.rgba(ink.r, ink.g, ink.b, 0.2)
        Text {
            anchors.centerIn: parent
            text: root.grid ? Glyphs.userRound : picture.fallbackGlyph
            textFormat: Text.PlainText
            font.family: Theme.iconFamily
            font.pixelSize: root.size / 2
            color: parent.ink
        }
    }
}
