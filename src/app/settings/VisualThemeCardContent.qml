import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// The inside of a theme card: the miniature over the title (with the mark
// on the current theme) and the description; larger, and up to four lines
// each, in TV mode.
Column {
    id: content
    readonly property bool tv: FocusToolkit.tv
    required property string themeId
    required property string title
    required property string description
    required property bool selected
    required property ThemeProperties previewTheme
    required property real ornamentSize

    spacing: 0
    ThemePreview {
        width: parent.width
        height: parent.height - 8 - titleRow.height - 2 - descriptionText.height
        themeId: content.themeId
        previewTheme: content.previewTheme
        ornamentSize: content.ornamentSize
    }
    Item { width: 1; height: 8 }
    Item {
        id: titleRow
        width: parent.width
        height: Math.max(titleText.implicitHeight, mark.visible ? mark.implicitHeight : 0)
        Text {
            id: titleText
            anchors.left: parent.left
            anchors.right: mark.visible ? mark.left : parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: content.title
            textFormat: Text.PlainText
            font.family: content.tv ? Theme.titleLarge.font.family : Theme.labelLarge.font.family
            font.pointSize: content.tv ? Theme.textPointSize(22) : Theme.labelLarge.font.pointSize
            font.weight: content.tv ? Theme.titleLarge.font.weight : Theme.labelLarge.font.weight
            font.letterSpacing: content.tv ? Theme.titleLarge.font.letterSpacing : Theme.labelLarge.font.letterSpacing
            color: Theme.text
            maximumLineCount: content.tv ? 4 : 2
            wrapMode: Text.Wrap
            elide: Text.ElideRight
        }
        OmbrixIcon {
            id: mark
            objectName: "visualThemeSelectedMark"
            visible: content.selected
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            glyph: Glyphs.circleCheck
            size: 18
            color: Theme.primary
        }
    }
    Item { width: 1; height: 2 }
    Text {
        id: descriptionText
        width: parent.width
        text: content.description
        textFormat: Text.PlainText
        font: content.tv ? Theme.bodyLarge.font : Theme.labelSmall.font
        color: Theme.mutedText
        maximumLineCount: content.tv ? 4 : 2
        wrapMode: Text.Wrap
        elide: Text.ElideRight
    }
}
