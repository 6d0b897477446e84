import QtQuick
import Ombrix.Core

// One of the application's navigation symbols (`Symbols.Home` …).
OmbrixIcon {
    id: root
    property int symbol: Symbols.Home
    glyph: Symbols.glyph(root.symbol)
    mirrored: Symbols.mirrored(root.symbol)
}
