pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Domain
import Ombrix.Kit

// The add-on stream sheet over the player: the kit's stream picker with the
// player's streams. Escape or a tap outside dismisses it.
OmbrixBottomSheet {
    id: sheet
    property PlayerAddonStreams streams: null
    required property PlayerInput input
    readonly property bool wanted: sheet.streams?.sheetOpen ?? false

    showDragHandle: true
    scrollControlled: true
    topRadius: 20
    onWantedChanged: sheet.wanted ? Qt.callLater(sheet.open) : sheet.close()
    Component.onCompleted: if (sheet.wanted) Qt.callLater(sheet.open)
    onOpened: {
        sheet.y = Qt.binding(() => sheet.restY)
        picker.settleFocus()
    }
    onClosed: sheet.streams?.dismissSheet()

    Item {
        objectName: "addonStreamSheet"
        implicitHeight: picker.implicitHeight + 32
        StremioStreamPicker {
            id: picker
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            anchors.bottomMargin: 16
            focus: true
            availableHeight: sheet.available
            picker: sheet.streams?.picker ?? null
        }
    }
}
