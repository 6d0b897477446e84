import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// A 2:3 poster from the image cache, decoded 200 pixels wide; the stand-in
// while it loads, when it fails and without an address.
Item {
    id: root
    property string url
    property string placeholderGlyph
    implicitHeight: width * 1.5
    clip: true
    PosterPlaceholder {
        anchors.fill: parent
        glyph: root.placeholderGlyph
        visible: poster.status !== Image.Ready
    }
    Image {
        id: poster
        anchors.fill: parent
        visible: root.url.length > 0
        source: root.url.length > 0 ? NetworkImages.source(root.url) : ""
        sourceSize.width: 200
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        cache: false
    }
}
