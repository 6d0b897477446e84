import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// A platform's logo in a 32 × 32 box, or a fallback icon without a logo or
// when it fails to load.
Rectangle {
    id: root
    property string logoUrl

    implicitWidth: 32
    implicitHeight: 32
    radius: 6
    color: Theme.surfaceContainerHighest
    clip: true
    OmbrixIcon {
        anchors.centerIn: parent
        visible: logo.status !== Image.Ready
        glyph: Glyphs.tv
        size: 18
        color: Theme.mutedText
    }
    Image {
        id: logo
        anchors.fill: parent
        source: root.logoUrl.length > 0 ? NetworkImages.source(root.logoUrl) : ""
        fillMode: Image.PreserveAspectFit
        sourceSize.height: 64
        asynchronous: true
        cache: false
    }
}
