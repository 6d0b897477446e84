import QtQuick
import Ombrix.Kit
import Ombrix.Shell

// The seasonal theme's ornament over the top start corner of the TV side
// rail: the ornament's sidebar form (240 wide at size 80), clipped to the
// rail's width less 8 and to 64 (halloween, pride, summer, winter) or 40;
// mirrored for right-to-left text. Nothing for a theme that is not
// seasonal. It takes no input.
//
//   SeasonalTvSidebarOverlay { width: rail.width; visualTheme: Theme.visualTheme }
Item {
    id: root
    property string visualTheme
    readonly property real stripHeight: ShellLayout.railOrnamentHeight(root.visualTheme)

    height: root.stripHeight
    visible: root.stripHeight > 0
    enabled: false
    Accessible.ignored: true

    Item {
        objectName: "railOrnamentClip"
        // The start edge (mirrored layouts put it on the right).
        anchors.left: parent.left
        width: ShellLayout.railOrnamentClipWidth(root.width)
        height: root.stripHeight
        clip: true
        SeasonalThemeOrnament {
            objectName: "railOrnamentDrawing"
            width: 240
            height: implicitHeight
            themeId: root.visualTheme
            size: 80
            sidebar: true
            sidebarWidth: 240
            transform: Scale {
                origin.x: 120
                xScale: Qt.application.layoutDirection === Qt.RightToLeft ? -1 : 1
            }
        }
    }
}
