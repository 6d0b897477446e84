pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Domain
import Ombrix.Kit

// The content of the add-on stream sheet: the title on one line, then the
// picker's state: a progress indicator while it loads, only a retry button
// after a failed load (focused at once in TV mode), a message when nothing
// can be offered, or one tile per stream in the loader's order (the first
// focused at once in TV mode). Up and Down move through the rows in order.
FocusScope {
    id: root
    property StremioStreamPickerModel picker: null
    // The height the column may take (80 % of the screen at most).
    property real availableHeight: 600

    implicitHeight: Math.min(root.availableHeight * 0.8, column.implicitHeight)
    implicitWidth: 480

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 12
        Text {
            objectName: "streamPickerTitle"
            Layout.fillWidth: true
            Layout.leftMargin: 8
            text: root.picker?.title ?? ""
            textFormat: Text.PlainText
            color: Theme.text
            font: Theme.titleLarge.font
            maximumLineCount: 1
            elide: Text.ElideRight
        }
        OmbrixCircularProgress {
            objectName: "streamPickerProgress"
            Layout.alignment: Qt.AlignHCenter
            visible: (root.picker?.view ?? -1) === StremioStreamPickerModel.Loading
            implicitWidth: 28
            implicitHeight: 28
        }
        OmbrixTextButton {
            id: retry
            objectName: "streamPickerRetry"
            Layout.alignment: Qt.AlignHCenter
            visible: (root.picker?.view ?? -1) === StremioStreamPickerModel.Failed
            tvDialogStyle: true
            text: root.picker?.retryText ?? ""
            onClicked: root.picker?.retry()
        }
        Text {
            objectName: "streamPickerMessage"
            Layout.fillWidth: true
            Layout.margins: 8
            visible: (root.picker?.view ?? -1) === StremioStreamPickerModel.Message
            text: root.picker?.message ?? ""
            textFormat: Text.PlainText
            color: Theme.mutedText
            font: Theme.bodyLarge.font
            wrapMode: Text.Wrap
        }
        ListView {
            id: rows
            objectName: "streamPickerRows"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(rows.contentHeight,
                                             root.availableHeight * 0.8 - 60)
            visible: (root.picker?.view ?? -1) === StremioStreamPickerModel.List
            clip: true
            spacing: 6
            focus: true
            keyNavigationEnabled: true
            currentIndex: -1
            model: root.picker
            Keys.onPressed: (event) => {
                if ((event.key === Qt.Key_Down || event.key === Qt.Key_Up) && rows.currentIndex < 0
                        && rows.count > 0) {
                    rows.currentIndex = 0
                    event.accepted = true
                }
            }
            delegate: StremioStreamTile {
                required property int index
                objectName: "streamPickerTile" + index
                width: ListView.view.width
                focus: ListView.isCurrentItem
                onActivated: root.picker?.choose(index)
            }
        }
    }

    function settleFocus() {
        if (!root.picker)
            return
        if (root.picker.view === StremioStreamPickerModel.Failed && root.picker.tvMode)
            retry.forceActiveFocus()
        else if (root.picker.view === StremioStreamPickerModel.List) {
            rows.currentIndex = root.picker.initialFocusRow
            rows.forceActiveFocus()
        }
    }
    Connections {
        target: root.picker
        function onViewChanged() { Qt.callLater(root.settleFocus) }
    }
    // A picker may be handed over after its load has already settled.
    onPickerChanged: Qt.callLater(root.settleFocus)
    Component.onCompleted: root.settleFocus()
}
