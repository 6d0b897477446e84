import QtQuick
import Ombrix.Runtime

// An episode's still from the image cache, cropped to fill, decoded at
// `cacheWidth`; when it fails, `secondUrl` (unless empty or the same), then
// the fallback box. The placeholder box shows while an image loads. While
// `masked` the image is decoded at a 14th of that width and smoothed up, the
// spoiler blur of an image.
Item {
    id: thumb
    property string url
    property string secondUrl
    property int cacheWidth: 332
    property color boxColor: Theme.card
    property bool masked: false
    readonly property int decodeWidth: thumb.masked ? Math.max(8, Math.round(thumb.cacheWidth / 14)) : thumb.cacheWidth

    readonly property bool firstFailed: first.status === Image.Error
    readonly property bool trySecond: thumb.firstFailed && thumb.secondUrl.length > 0 && thumb.secondUrl !== thumb.url

    Rectangle {
        anchors.fill: parent
        color: thumb.boxColor
        visible: (thumb.trySecond ? second.status : first.status) !== Image.Ready
    }
    Image {
        id: first
        anchors.fill: parent
        visible: status === Image.Ready
        source: thumb.url.length > 0 ? NetworkImages.source(thumb.url) : ""
        sourceSize.width: thumb.decodeWidth
        smooth: true
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        cache: false
    }
    Image {
        id: second
        anchors.fill: parent
        visible: thumb.trySecond && status === Image.Ready
        source: thumb.trySecond ? NetworkImages.source(thumb.secondUrl) : ""
        sourceSize.width: thumb.decodeWidth
        smooth: true
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        cache: false
    }
}
