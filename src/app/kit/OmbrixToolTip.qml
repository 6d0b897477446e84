import QtQuick
import QtQuick.Templates as T
import Ombrix.Runtime
import Ombrix.Kit

// A tooltip in the theme's look, shown while `shown` holds.
T.ToolTip {
    id: root
    property bool shown: false
    visible: root.shown && root.text.length > 0
    delay: 500
    x: ((parent ? parent.width : 0) - width) / 2
    y: -height - 6
    leftPadding: 8
    rightPadding: 8
    topPadding: 6
    bottomPadding: 6
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    contentItem: Text {
        text: root.text
        textFormat: Text.PlainText
        font: Theme.labelSmall.font
        color: Theme.text
    }
    background: Rectangle {
        color: KitStyle.tooltipBackground
        radius: Theme.radiusSmall
    }
}
