import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// The chevron at the end of a settings row: 20 px, muted, pointing to the
// reading direction's end.
OmbrixIcon {
    glyph: Glyphs.chevronRight
    size: 20
    mirrored: true
    color: Theme.mutedText
}
