pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// Up to five posters of a collection as a fanned, overlapping spread, the
// outer ones lower and turned outwards; empty (and sized 0) without posters.
// Hidden from accessibility.
Item {
    id: root
    property list<string> urls

    implicitWidth: logic.posters.length > 0 ? 200 : 0
    implicitHeight: logic.posters.length > 0 ? 150 : 0
    Accessible.ignored: true

    CollectionPosterFanLogic {
        id: logic
        urls: root.urls
        boxWidth: root.width
        boxHeight: root.height
        rightToLeft: root.LayoutMirroring.enabled
        devicePixelRatio: root.Screen.devicePixelRatio > 0 ? root.Screen.devicePixelRatio : 1
    }

    Repeater {
        model: logic.placements
        delegate: Item {
            id: poster
            required property int index
            required property var modelData  // a placement map from CollectionPosterFanLogic
            x: poster.modelData.x
            y: poster.modelData.y
            width: poster.modelData.width
            height: poster.modelData.height
            rotation: poster.modelData.rotation
            z: poster.index

            // The shadow, 5 down, softened by a wider faint copy.
            Rectangle {
                x: -5
                y: 0
                width: parent.width + 10
                height: parent.height + 10
                radius: 9
                color: Qt.rgba(0, 0, 0, 0.2)
            }
            Rectangle {
                y: 5
                width: parent.width
                height: parent.height
                radius: 4
                color: Qt.rgba(0, 0, 0, 0.6)
            }
            Rectangle {
                anchors.fill: parent
                radius: 4
                color: Theme.surfaceContainerHighest
                clip: true
                Image {
                    objectName: "collection-poster-" + poster.index
                    anchors.fill: parent
                    source: NetworkImages.source(logic.posters[poster.index])
                    sourceSize.width: logic.decodeWidth
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    cache: false
                }
            }
        }
    }
}
