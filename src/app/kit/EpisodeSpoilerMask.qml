import QtQuick

// Hides an unwatched episode's image or plot behind a blur: while `masked`,
// the content is drawn through a texture a twelfth of its size (a sixth in
// text mode) and smoothed back up.
Item {
    id: mask
    property bool masked: false
    property bool textMode: false
    default property alias content: holder.data

    Item {
        id: holder
        anchors.fill: parent
    }
    ShaderEffectSource {
        anchors.fill: parent
        visible: mask.masked
        sourceItem: holder
        hideSource: mask.masked
        live: true
        smooth: true
        readonly property real factor: mask.textMode ? 6 : 12
        textureSize: Qt.size(Math.max(1, Math.round(width / factor)),
                             Math.max(1, Math.round(height / factor)))
    }
}
