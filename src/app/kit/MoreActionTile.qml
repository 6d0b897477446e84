import QtQuick

// A plain action row: a glyph, a label and what it does (`activated`).
OmbrixActionRow {
    id: tile
    property alias label: tile.title
}
