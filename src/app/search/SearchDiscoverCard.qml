import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// The idle page's way into the discover wizard: a full-width card with the
// discover glyph, its title and subtitle and a forward chevron.
TvFocusable {
    id: card
    signal activated()
    implicitHeight: content.implicitHeight + 32
    borderRadius: Theme.radiusLarge
    defaultDecoration: false
    onSelect: card.activated()
    Rectangle {
        anchors.fill: parent
        radius: Theme.radiusLarge
        color: card.focused ? Theme.raised : Theme.surface
        border.width: card.focused ? 2 : 1
        border.color: card.focused ? Theme.tvFocusBorderColor : Theme.hairline
        Behavior on color { ColorAnimation { duration: KitStyle.reducedMotion ? 0 : Theme.durationShort } }
    }
    Row {
        id: content
        x: 16
        y: 16
        width: card.width - 32
        spacing: 16
        Rectangle {
            width: 46
            height: 46
            radius: Theme.radiusMedium
            color: Theme.raisedHigh
            OmbrixIcon {
                anchors.centerIn: parent
                glyph: Glyphs.discover
                size: 20
                color: Theme.primary
            }
        }
        Column {
            width: content.width - 46 - 22 - 32
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                width: parent.width
                text: AppLocalizations.discoverTitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: 16 * Theme.textScale
                font.weight: Font.DemiBold
                lineHeight: 1.25
                color: Theme.text
            }
            Text {
                width: parent.width
                text: AppLocalizations.discoverCardSubtitle
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 12 * Theme.textScale
                lineHeight: 1.35
                color: Theme.mutedText
            }
        }
        OmbrixIcon {
            anchors.verticalCenter: parent.verticalCenter
            glyph: Glyphs.chevronRight
            mirrored: card.LayoutMirroring.enabled
            size: 22
            color: Theme.mutedText
        }
    }
}
