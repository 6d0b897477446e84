import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Sources

// The information sheet of one source (`card`, a map of
// SourcesPageModel.cardOf; empty while closed): its name, then what its
// card's expanded panel shows, scrolling inside the sheet. It opens at half
// the window's height, its handle drags it between 30 % and 80 %, and
// dragged to the bottom it closes. Up and Down scroll it; Escape closes it.
OmbrixBottomSheet {
    id: sheet
    objectName: "sourceInfoSheet"
    // A map of SourcesPageModel.cardOf, so a var.
    property var card: ({})
    // Placed on an item that stays where it is (the page's column moves
    // under it): the window's overlay unless its host says otherwise.
    parent: Overlay.overlay
    readonly property DraggableSheetExtent sheetExtent: extent
    useKit: true
    scrollControlled: true
    showDragHandle: false
    topRadius: 16
    sheetColor: Theme.surfaceContainer
    onAboutToShow: extent.restart()
    onOpened: body.forceActiveFocus(Qt.PopupFocusReason)

    DraggableSheetExtent {
        id: extent
        initial: 0.5
        minimum: 0.3
        maximum: 0.8
        onDismissRequested: sheet.close()
    }

    Item {
        objectName: "sourceInfoContent"
        width: sheet.width
        implicitHeight: sheet.available * extent.fraction
        ColumnLayout {
            anchors.fill: parent
            spacing: 0
            DraggableSheetHandle {
                objectName: "sourceInfoHandle"
                Layout.fillWidth: true
                extent: sheet.sheetExtent
                available: sheet.available
            }
            Flickable {
                id: body
                objectName: "sourceInfoScroller"
                Layout.fillWidth: true
                Layout.fillHeight: true
                contentWidth: width
                contentHeight: column.implicitHeight + 8 + 24
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                focus: true
                Keys.onUpPressed: body.contentY = Math.max(0, body.contentY - 48)
                Keys.onDownPressed: body.contentY = Math.max(0, Math.min(body.contentHeight - body.height, body.contentY + 48))
                ScrollBar.vertical: ScrollBar {}
                ColumnLayout {
                    id: column
                    x: 24
                    y: 8
                    width: body.width - 48
                    spacing: 0
                    Text {
                        objectName: "sourceInfoName"
                        Layout.fillWidth: true
                        Layout.bottomMargin: 16
                        horizontalAlignment: Text.AlignLeft
                        text: sheet.card.name !== undefined ? sheet.card.name : ""
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Theme.titleLarge.font
                        color: Theme.text
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Loader {
                        Layout.fillWidth: true
                        active: sheet.card.id !== undefined
                        sourceComponent: SourceInfoPanel {
                            objectName: "sourceInfoBody"
                            card: sheet.card
                        }
                    }
                }
            }
        }
    }
}
