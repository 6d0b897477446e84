import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// A theme's miniature, drawn in that theme's dark colours whatever the
// application's mode: a surface holding a card block and a primary block
// with "Aa", and the seasonal ornament over its top-left corner. Hidden from
// assistive technologies.
Item {
    id: root
    required property string themeId
    required property ThemeProperties previewTheme
    required property real ornamentSize
    clip: true
    Accessible.ignored: true

    Rectangle {
        anchors.fill: parent
        radius: root.previewTheme.radiusMedium
        color: root.previewTheme.surface

        Rectangle {
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.right: accent.left
            anchors.margins: 8
            anchors.rightMargin: 4
            radius: root.previewTheme.radiusSmall
            color: root.previewTheme.card
        }
        Rectangle {
            id: accent
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.margins: 8
            width: 26
            radius: root.previewTheme.radiusSmall
            color: root.previewTheme.primary
            Text {
                anchors.centerIn: parent
                text: "Aa"
                textFormat: Text.PlainText
                font: root.previewTheme.labelSmall.font
                color: root.previewTheme.onPrimary
            }
        }
    }
    SeasonalThemeOrnament {
        themeId: root.themeId
        size: root.ornamentSize
        theme: root.previewTheme
    }
}
