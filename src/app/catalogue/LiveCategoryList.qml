import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Catalogue

// The body of a live category's page: the count of the whole category, then
// one live tile per loaded channel in page order, growing while scrolled; the
// live empty state for an empty category. A tile plays its channel with the
// loaded channels as the zapping list.
Item {
    id: root
    required property LiveCategoryListModel model
    readonly property alias list: list

    EmptyState {
        objectName: "liveCategoryEmpty"
        anchors.centerIn: parent
        visible: root.model.kind === CataloguePage.Kind.empty
        glyph: Glyphs.tv
        title: AppLocalizations.noLiveChannels
        message: AppLocalizations.addSourceWithLive
    }
    LoadingState {
        anchors.centerIn: parent
        visible: root.model.kind === CataloguePage.Kind.loading
        compact: true
        glyph: Glyphs.tv
        title: AppLocalizations.loading
    }
    ListView {
        id: list
        objectName: "liveCategoryList"
        anchors.fill: parent
        visible: root.model.kind === CataloguePage.Kind.content
        focus: true
        keyNavigationEnabled: true
        boundsBehavior: Flickable.StopAtBounds
        leftMargin: Responsive.horizontalPadding(root.width)
        rightMargin: Responsive.horizontalPadding(root.width)
        spacing: 4
        model: root.model.tiles
        onContentYChanged: root.checkEnd()
        onContentHeightChanged: root.checkEnd()
        header: Text {
            objectName: "liveCategoryCount"
            width: list.width - list.leftMargin - list.rightMargin
            height: implicitHeight + 16
            verticalAlignment: Text.AlignVCenter
            text: root.model.countText
            textFormat: Text.PlainText
            font.family: Theme.bodySmall.font.family
            font.pixelSize: Theme.bodySmall.font.pixelSize
            font.weight: Font.Bold
            color: Theme.mutedText
        }
        delegate: LiveChannelTile {
            objectName: "liveTile-" + index
            tiles: root.model.tiles
            width: list.width - list.leftMargin - list.rightMargin
            focus: ListView.isCurrentItem
        }
        footer: Item {
            width: list.width - list.leftMargin - list.rightMargin
            height: (more.visible ? 140 : 0) + 16
            LoadingState {
                id: more
                anchors.horizontalCenter: parent.horizontalCenter
                visible: root.model.hasMore
                compact: true
                glyph: Glyphs.tv
                title: AppLocalizations.loading
            }
        }
    }
    function checkEnd() {
        root.model.scrolled(list.contentHeight, list.contentY - list.originY, list.height)
    }
}
