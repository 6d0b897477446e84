import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// The header of an action menu: a thumbnail (a poster, or a landscape logo
// with `wideImage`; a placeholder glyph without a picture or when it fails to
// load), the title, a meta line with the rating ("★ 7.0"), further lines and
// a trailing item (normally a close button).
Item {
    id: root
    property string title
    property string imageSource
    property bool wideImage: false
    property string metaLine
    property list<string> extraLines
    property real rating: 0
    property int titleLines: 0
    property Item trailing: null

    implicitWidth: 320
    implicitHeight: Math.max(thumbnail.height, text.implicitHeight + 6)

    ActionHeaderLogic {
        id: logic
        rating: root.rating
        wideImage: root.wideImage
        devicePixelRatio: root.Screen.devicePixelRatio > 0 ? root.Screen.devicePixelRatio : 1
    }

    Rectangle {
        id: thumbnail
        width: logic.thumbnailWidth
        height: logic.thumbnailHeight
        radius: 12
        color: Theme.surfaceContainerHighest
        clip: true
        Accessible.ignored: true

        Image {
            id: picture
            objectName: "actionHeaderImage"
            anchors.fill: parent
            visible: status === Image.Ready
            source: NetworkImages.source(root.imageSource)
            sourceSize.width: logic.decodeWidth
            sourceSize.height: logic.decodeHeight
            fillMode: root.wideImage ? Image.PreserveAspectFit : Image.PreserveAspectCrop
            asynchronous: true
            cache: false
        }
        OmbrixIcon {
            objectName: "actionHeaderPlaceholder"
            anchors.centerIn: parent
            visible: picture.status !== Image.Ready
            glyph: logic.placeholderGlyph
            size: 20
            color: Theme.onSurfaceVariant
        }
    }

    Column {
        id: text
        x: thumbnail.width + 12
        y: 3
        width: root.width - x - (root.trailing ? root.trailing.width + 4 : 0)
        Text {
            width: parent.width
            text: root.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: root.titleLines > 0 ? root.titleLines : 1000
            elide: Text.ElideRight
            font.family: Theme.titleMedium.font.family
            font.pointSize: Theme.titleMedium.font.pointSize
            font.weight: Font.Bold
            lineHeight: 1.2
            color: Theme.text
            Accessible.role: Accessible.Heading
            Accessible.name: root.title
        }
        Item { width: 1; height: 4 }
        Flow {
            width: parent.width
            spacing: 8
            Text {
                visible: root.metaLine.length > 0
                text: root.metaLine
                textFormat: Text.PlainText
                font: Theme.bodySmall.font
                color: Theme.onSurfaceVariant
            }
            Text {
                objectName: "actionHeaderRating"
                visible: logic.ratingText.length > 0
                text: logic.ratingText
                textFormat: Text.PlainText
                font: Theme.bodySmall.font
                color: Theme.onSurfaceVariant
            }
        }
        Repeater {
            model: root.extraLines
            Text {
                required property string modelData
                width: text.width
                text: modelData
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.bodySmall.font
                color: Theme.onSurfaceVariant
            }
        }
    }
    Item {
        anchors.right: parent.right
        anchors.top: parent.top
        width: root.trailing ? root.trailing.implicitWidth : 0
        height: root.trailing ? root.trailing.implicitHeight : 0
        children: root.trailing ? [root.trailing] : []
    }
}
