import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Home

// A row's title with an optional "See All" button (`showSeeAll`), beside
// the title or, when `stacked` (large text), under it at the end.
Item {
    id: header
    required property string title
    property bool showSeeAll: false
    property bool stacked: false
    property bool tv: false
    property real horizontalPadding: 16
    signal seeAll()

    implicitHeight: (header.showSeeAll ? 14 + 8 : 24 + 12) + body.height

    Item {
        id: body
        x: header.horizontalPadding
        y: header.showSeeAll ? 14 : 24
        width: header.width - 2 * header.horizontalPadding
        height: header.stacked && header.showSeeAll ? titleText.height + button.height
                                                    : Math.max(titleText.height,
                                                               header.showSeeAll ? button.height : 0)
        Text {
            id: titleText
            objectName: "sectionHeaderTitle"
            anchors.left: parent.left
            width: header.showSeeAll && !header.stacked ? body.width - button.width - 8 : body.width
            anchors.verticalCenter: header.stacked || !header.showSeeAll ? undefined
                                                                          : parent.verticalCenter
            text: header.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: Theme.onSurface
            font.pixelSize: (header.tv ? 20 : 18) * Theme.textScale
            font.weight: Font.Bold
            font.letterSpacing: -0.45
            lineHeight: 1.15
            Accessible.role: Accessible.Heading
            Accessible.name: header.title
        }
        OmbrixTextButton {
            id: button
            objectName: "sectionHeaderSeeAll"
            visible: header.showSeeAll
            anchors.right: parent.right
            y: header.stacked ? titleText.height : (body.height - button.height) / 2
            accent: true
            text: AppLocalizations.seeAll
            onClicked: header.seeAll()
        }
    }
}
