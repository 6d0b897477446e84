pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Settings

// The offered themes as a grid of cards: 3 columns from 720 wide, else 2;
// 164 high tiles 8 apart, 16 in from each side. It does not scroll by
// itself (the page does). Arrows move between cards, Enter applies one.
// In TV mode the tiles are 90 at the text scale plus 70 high and each card
// takes the remote's focus itself.
Item {
    id: root
    readonly property bool tv: FocusToolkit.tv
    readonly property real tileHeight: root.model.tileHeight(root.tv, Theme.textScale)
    required property VisualThemeSelectorModel model
    readonly property int columns: root.model.columnsFor(width)
    readonly property alias grid: grid
    implicitHeight: grid.height

    GridView {
        id: grid
        objectName: "visualThemeGrid"
        x: 16
        width: Math.max(0, root.width - 32 + 8)
        height: Math.max(0, Math.ceil(count / root.columns) * cellHeight - 8)
        cellWidth: width / root.columns
        cellHeight: root.tileHeight + 8
        interactive: false
        keyNavigationEnabled: !root.tv
        activeFocusOnTab: !root.tv
        highlightFollowsCurrentItem: false
        model: root.model
        currentIndex: Math.max(0, root.model.selectedIndex)
        Accessible.role: Accessible.List

        Keys.onReturnPressed: if (!root.tv) root.model.selectAt(currentIndex)
        Keys.onEnterPressed: if (!root.tv) root.model.selectAt(currentIndex)
        Keys.onSpacePressed: if (!root.tv) root.model.selectAt(currentIndex)

        delegate: VisualThemeCard {
            required property int index
            width: grid.cellWidth - 8
            height: root.tileHeight
            focusShown: !root.tv && grid.activeFocus && index === grid.currentIndex
            onClicked: {
                grid.currentIndex = index
                root.model.select(themeId)
            }
        }
    }
}
