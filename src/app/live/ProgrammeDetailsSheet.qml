pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Live

// The details of a guide programme on its model: a bottom sheet (at most
// 640 wide, as tall as its content up to 85 % of the window) or, in TV
// mode, a centred dialog at most 560 wide whose Close button takes the
// focus. The channel, title, date line and description scroll when too
// tall; below them the actions the model offers. Escape, the back key, a
// tap outside or the sheet's handle dragged down by half its height dismiss
// it; a shorter drag leaves it that much lower, its text scrolling in the
// room left. The sheet holds its model until it is gone (`hold`), so the
// model outlives the closing slide.
OmbrixBottomSheet {
    id: root
    objectName: "programmeDetails"
    required property ProgrammeDetailsModel model
    readonly property bool dialogForm: root.model.tv
    maxWidth: root.dialogForm ? 560 : 640
    scrollControlled: true
    showDragHandle: false
    sheetColor: Theme.surfaceContainer

    Component.onCompleted: root.model.hold()
    Component.onDestruction: root.model.release()
    onAboutToShow: dragExtent.restart()
    onClosed: root.model.dismiss()
    onOpened: (root.model.tv ? closeButton : info).forceActiveFocus(Qt.TabFocusReason)
    Connections {
        target: root.model
        function onCloseRequested() { root.close() }
    }

    property list<QtObject> dialogForm_: [
        Binding {
            target: root
            when: root.dialogForm
            property: "width"
            value: Math.min(560, Math.max(0, (root.overlay ? root.overlay.width : 0) - 2 * ModalLayout.dialogInset))
        },
        Binding {
            target: root
            when: root.dialogForm
            property: "height"
            value: Math.min(frame.implicitHeight, Math.max(0, root.available - 2 * ModalLayout.dialogInset))
        },
        Binding {
            target: root
            when: root.dialogForm
            property: "x"
            value: root.parent ? root.parent.mapFromItem(null, ((root.overlay ? root.overlay.width : 0) - root.width) / 2, 0).x : 0
        },
        Binding {
            target: root
            when: root.dialogForm
            property: "y"
            value: root.parent ? root.parent.mapFromItem(null, 0, (root.available - root.height) / 2).y : 0
        }
    ]

    // The sheet's height as a share of its own full height: 1 at rest, half
    // of it dragged away closes it.
    DraggableSheetExtent {
        id: dragExtent
        initial: 1
        maximum: 1
        minimum: 0.5
        onDismissRequested: root.close()
    }

    Item {
        id: frame
        objectName: "programmeDetailsFrame"
        width: parent ? parent.width : 0
        clip: true
        // The full height: the handle, then the text block as tall as it is
        // and the actions, those two in a box of at most 85 % of the window.
        readonly property real handleHeight: root.dialogForm ? 0 : handle.implicitHeight
        readonly property real fullInfoHeight: Math.min(block.implicitHeight,
            Math.max(0, 0.85 * root.available - actions.implicitHeight - 2 * content.padding - content.spacing))
        readonly property real fullHeight: frame.handleHeight + 2 * content.padding + content.spacing
                                           + frame.fullInfoHeight + actions.implicitHeight
        implicitHeight: root.dialogForm ? frame.fullHeight : frame.fullHeight * dragExtent.fraction

        DraggableSheetHandle {
            id: handle
            objectName: "programmeDetailsHandle"
            visible: !root.dialogForm
            width: frame.width
            extent: dragExtent
            available: frame.fullHeight
        }

        Column {
            id: content
            y: frame.handleHeight
            width: frame.width
            padding: 20
            spacing: 16

            Flickable {
                id: info
                objectName: "epgProgramDetailsScroll"
                width: content.width - 2 * content.padding
                // What the drag took of the sheet comes off the text block.
                height: Math.max(0, frame.fullInfoHeight - (frame.fullHeight - frame.height))
                contentHeight: block.implicitHeight
                clip: true
                activeFocusOnTab: !root.model.tv
                boundsBehavior: Flickable.StopAtBounds
                Keys.onPressed: (event) => {
                    const step = 0.8 * info.height;
                    if (event.key === Qt.Key_PageDown || event.key === Qt.Key_Down) {
                        info.contentY = Math.min(Math.max(0, info.contentHeight - info.height), info.contentY + step);
                        event.accepted = info.contentHeight > info.height;
                    } else if (event.key === Qt.Key_PageUp || event.key === Qt.Key_Up) {
                        info.contentY = Math.max(0, info.contentY - step);
                        event.accepted = info.contentHeight > info.height;
                    }
                }
                Column {
                    id: block
                    width: info.width
                    spacing: 6
                    Text {
                        width: block.width
                        text: root.model.channelTitle
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font: Theme.labelLarge.font
                        color: Theme.onSurfaceVariant
                    }
                    Text {
                        objectName: "programmeDetailsTitle"
                        width: block.width
                        text: root.model.programmeTitle
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Theme.titleLarge.font
                        color: Theme.onSurface
                    }
                    Text {
                        objectName: "programmeDetailsDate"
                        width: block.width
                        text: root.model.dateLine
                        textFormat: Text.PlainText
                        font: Theme.bodySmall.font
                        color: Theme.onSurfaceVariant
                    }
                    Text {
                        objectName: "programmeDetailsDescription"
                        visible: root.model.description.length > 0
                        width: block.width
                        text: root.model.description
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Theme.bodyMedium.font
                        color: Theme.onSurface
                    }
                }
            }

            Column {
                id: actions
                width: content.width - 2 * content.padding
                spacing: 8
                OmbrixCircularProgress {
                    objectName: "programmeDetailsLoading"
                    visible: root.model.loading
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 32
                    height: 32
                }
                OmbrixTextButton {
                    objectName: "programmeDetailsRetry"
                    visible: root.model.failed
                    width: actions.width
                    glyph: Glyphs.refreshCw
                    text: AppLocalizations.retry
                    onClicked: root.model.retry()
                }
                OmbrixFilledButton {
                    objectName: "programmeDetailsRecord"
                    visible: root.model.recordAvailable
                    width: actions.width
                    glyph: Glyphs.circleDot
                    text: root.model.recordLabel
                    onClicked: root.model.chooseRecord()
                }
                OmbrixFilledButton {
                    objectName: "programmeDetailsReplay"
                    visible: root.model.replayAvailable
                    width: actions.width
                    minimumHeight: 48
                    glyph: Glyphs.rotateCcw
                    text: AppLocalizations.replay
                    onClicked: root.model.chooseReplay()
                }
                Item { width: 1; height: 4 }
                OmbrixOutlinedButton {
                    id: closeButton
                    objectName: "programmeDetailsClose"
                    width: actions.width
                    minimumHeight: 48
                    text: AppLocalizations.close
                    onClicked: root.model.dismiss()
                }
            }
        }
    }
}
