pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// The stream chooser of an add-on live channel with several streams: the
// add-on stream picker over the channel's streams in a bottom sheet, open
// while `chooser` asks. A row plays; Escape or a tap outside dismisses it.
OmbrixBottomSheet {
    id: sheet
    required property LiveAddonStreamPicker chooser
    readonly property bool wanted: sheet.chooser.shown

    showDragHandle: true
    scrollControlled: true
    topRadius: 20
    onWantedChanged: sheet.wanted ? Qt.callLater(sheet.open) : sheet.close()
    onOpened: {
        sheet.y = Qt.binding(() => sheet.restY)
        picker.settleFocus()
    }
    onClosed: sheet.chooser.dismiss()

    Item {
        objectName: "liveAddonStreamSheet"
        implicitHeight: picker.implicitHeight + 32
        StremioStreamPicker {
            id: picker
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            anchors.bottomMargin: 16
            focus: true
            availableHeight: sheet.available
            picker: sheet.chooser.picker
        }
    }
}
