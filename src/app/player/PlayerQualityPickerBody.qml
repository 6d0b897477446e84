pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Domain

// The body of the quality picker: one row per version (its label and
// source), the one playing bold in the primary colour with a check mark.
// The row playing (else the first) takes the focus; Up and Down move it;
// Enter or Select chooses.
ListView {
    id: list
    required property PlayerQualitySwitch quality
    required property PlayerInput input

    clip: true
    focus: true
    spacing: 2
    keyNavigationEnabled: true
    model: list.quality.rows
    currentIndex: list.quality.initialFocusRow
    delegate: PlayerChoiceRow {
        id: row
        required property int index
        required label
        required selected
        objectName: "qualityRow" + row.index
        width: ListView.view.width
        focus: ListView.isCurrentItem
        input: list.input
        glyph: PlayerGlyphs.play
        onActivated: list.quality.choose(row.index)
    }
}
