import QtQuick
import Ombrix.Kit

// One of the application's navigation symbols (`Symbols.Home` …).
OmbrixIcon {
    id: root
    property int symbol: Symbols.Home
    glyph: Symbols.glyph(root.symbol)
    mirrored: Symbols.mirrored(root.symbol)
}
