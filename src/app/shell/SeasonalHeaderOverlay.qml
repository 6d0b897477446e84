import QtQuick
import QtQuick.Window
import Ombrix.Runtime
import Ombrix.Kit

// Over the home screen's header: the current seasonal theme's ornament at
// the top-left corner (its compact form in a narrow window) above the
// content; the content alone for a theme that is not seasonal.
Item {
    id: root
    default property alias content: holder.data
    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item {
        id: holder
        anchors.fill: parent
    }
    SeasonalThemeOrnament {
        objectName: "seasonalHeaderOrnament"
        x: 0
        y: 0
        themeId: Theme.visualTheme
        size: 180
        compact: Responsive.isCompactScreen(root.Window.width > 0 ? root.Window.width : root.width)
        visible: implicitWidth > 0
    }
}
