import QtQuick
import Ombrix.Runtime

// Hides an unwatched episode's image or plot behind a blur, which stands
// for a Gaussian one by sampling at a lower resolution and smoothing back
// up: a text is drawn through a texture smaller by 4 × the text scale (not
// clipped); an image (clipped to its bounds) is decoded at a 14th of its
// width by the `EpisodeThumbnailImage` inside, given the same `masked`. Masked content takes no pointer input and is hidden from
// assistive technologies; the whole reads "Unwatched episode details
// hidden".
Item {
    id: mask
    property bool masked: false
    property bool textMode: false
    default property alias content: holder.data

    clip: mask.masked && !mask.textMode
    Accessible.role: mask.masked ? Accessible.StaticText : Accessible.NoRole
    Accessible.name: mask.masked ? AppLocalizations.episodeSpoilerHidden : ""

    Item {
        id: holder
        anchors.fill: parent
        enabled: !mask.masked
        Accessible.ignored: mask.masked
    }
    ShaderEffectSource {
        anchors.fill: parent
        visible: mask.masked && mask.textMode
        sourceItem: holder
        hideSource: mask.masked && mask.textMode
        live: true
        smooth: true
        Accessible.ignored: true
        readonly property real factor: mask.textMode ? 4 * Theme.textScale : 14
        textureSize: Qt.size(Math.max(1, Math.round(width / factor)),
                             Math.max(1, Math.round(height / factor)))
    }
}
