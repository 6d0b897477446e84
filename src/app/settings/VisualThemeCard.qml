import QtQuick
import QtQuick.Templates as T
import Ombrix.Runtime
import Ombrix.Kit

// One theme of the gallery: its miniature, title and description, with a
// mark on the current one. One button for assistive technologies.
T.AbstractButton {
    id: card
    required property string themeId
    required property string title
    required property string description
    required property bool selected
    required property ThemeProperties previewTheme
    required property color glowColor
    required property real ornamentSize
    // Shows the keyboard focus (the gallery's current card while it has focus).
    property bool focusShown: false

    objectName: "visual-theme-" + themeId
    focusPolicy: Qt.NoFocus
    hoverEnabled: true
    padding: 8

    Accessible.role: Accessible.Button
    Accessible.name: card.title
    Accessible.description: card.description
    Accessible.selected: card.selected
    Accessible.selectable: true

    background: Item {
        // The glow of the themes that cast one.
        Repeater {
            model: card.glowColor.a > 0 ? 4 : 0
            Rectangle {
                required property int index
                anchors.fill: parent
                anchors.margins: -(1 + index * 4)
                radius: Theme.radiusLarge + 1 + index * 4
                color: "transparent"
                border.width: 4
                border.color: Qt.rgba(card.glowColor.r, card.glowColor.g, card.glowColor.b,
                                      card.glowColor.a * (1 - index / 4))
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: Theme.radiusLarge
            color: card.selected ? Theme.raised : Theme.card
            border.width: card.selected ? 2 : 1
            border.color: card.selected ? Theme.primary : Theme.hairline
            Behavior on color {
                enabled: !KitStyle.reducedMotion
                ColorAnimation { duration: Theme.durationMedium }
            }
            Behavior on border.color {
                enabled: !KitStyle.reducedMotion
                ColorAnimation { duration: Theme.durationMedium }
            }
        }
        FocusRing {
            visible: card.focusShown
            cornerRadius: Theme.radiusLarge
        }
    }

    // In TV mode the remote reaches the card through its focusable wrapper,
    // which selects it and draws the TV focus ring.
    TvFocusable {
        objectName: "visualThemeTvFocus-" + card.themeId
        anchors.fill: parent
        z: 1
        visible: FocusToolkit.tv
        enabled: FocusToolkit.tv
        borderRadius: Theme.radiusLarge
        onSelect: card.clicked()
    }

    contentItem: VisualThemeCardContent {
        themeId: card.themeId
        title: card.title
        description: card.description
        selected: card.selected
        previewTheme: card.previewTheme
        ornamentSize: card.ornamentSize
    }
}
