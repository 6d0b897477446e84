import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// One platform of the management sheet in TV mode: its position, logo and
// name, the Up and Down buttons (closed at the ends) and the eye button.
TvReorderCard {
    id: card
    // A row of the sheet's model (id, name, logoUrl, count, hidden, canMoveUp,
    // canMoveDown), so a var.
    property var row: ({})
    readonly property Item eyeButton: eye
    signal toggleRequested()

    title: card.row.name !== undefined ? card.row.name : ""
    subtitle: card.row.count !== undefined ? String(card.row.count) : ""
    canMoveUp: card.row.canMoveUp === true
    canMoveDown: card.row.canMoveDown === true
    opacity: card.row.hidden === true ? 0.5 : 1
    VisibilityToggleButton {
        id: eye
        objectName: "platformManageEye"
        entryHidden: card.row.hidden === true
        onClicked: card.toggleRequested()
    }
}
