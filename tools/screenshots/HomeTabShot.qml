import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Home

// The Home tab (or, with `loading`, the content loading page) on the page
// background, with given models, for the screenshots.
Rectangle {
    id: root
    property HomeTabModel given
    property HomeSectionReorderSheetModel givenSheet
    property bool loading: false
    property alias sheet: home.reorderSheet
    color: Theme.scaffoldBackground
    HomeTab {
        id: home
        anchors.fill: parent
        visible: !root.loading
        model: root.given
        sheetModel: root.givenSheet
        topInset: root.width < 600 ? 56 : 0
    }
    HomeContentLoading {
        anchors.fill: parent
        visible: root.loading
        glyph: Glyphs.clapperboard
    }
}
