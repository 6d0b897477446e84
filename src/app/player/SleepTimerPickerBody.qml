pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Domain

// The body of the sleep-timer picker: one row per choice (a clock for the
// countdowns, a flag for the end of the content, a crossed timer for off),
// the active one bold in the primary colour with a check mark. The active
// row takes the focus; Up and Down move it; Enter or Select chooses.
ListView {
    id: list
    required property PlayerSleepTimer timer
    required property PlayerInput input

    clip: true
    focus: true
    spacing: 2
    keyNavigationEnabled: true
    model: list.timer.rows
    currentIndex: list.timer.initialFocusRow
    delegate: PlayerChoiceRow {
        id: row
        required property int index
        required label
        required property int icon
        required selected
        objectName: "sleepTimerRow" + row.index
        width: ListView.view.width
        focus: ListView.isCurrentItem
        input: list.input
        glyph: row.icon === PlayerChoiceRowsModel.Off ? PlayerGlyphs.timerOff
               : row.icon === PlayerChoiceRowsModel.EndOfContent ? PlayerGlyphs.endOfContent
                                                                 : PlayerGlyphs.timer
        onActivated: list.timer.choose(row.index)
    }
}
