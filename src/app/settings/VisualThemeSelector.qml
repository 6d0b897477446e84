import QtQuick
import Ombrix.Runtime
import Ombrix.Settings

// The visual theme section of the appearance settings: title, hint and the
// gallery of offered themes.
Column {
    id: root
    required property VisualThemeSelectorModel model
    readonly property alias gallery: gallery
    spacing: 0

    Text {
        objectName: "visualThemeSelectorTitle"
        width: root.width
        leftPadding: 16
        rightPadding: 16
        topPadding: 8
        bottomPadding: 4
        text: root.model.title
        textFormat: Text.PlainText
        font.family: Theme.titleMedium.font.family
        font.pointSize: Theme.titleMedium.font.pointSize
        font.letterSpacing: Theme.titleMedium.font.letterSpacing
        font.weight: Font.DemiBold
        color: Theme.text
        wrapMode: Text.Wrap
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    Text {
        width: root.width
        leftPadding: 16
        rightPadding: 16
        text: root.model.hint
        textFormat: Text.PlainText
        font: Theme.bodySmall.font
        color: Theme.mutedText
        wrapMode: Text.Wrap
    }
    Item { width: 1; height: 12 }
    VisualThemeGallery {
        id: gallery
        width: root.width
        model: root.model
    }
}
