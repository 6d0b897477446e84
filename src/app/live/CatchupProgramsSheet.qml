pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Live

// One channel's past programmes on its model: a sheet (0.85 of the window,
// top corners rounded at 24) with the channel's header, then a spinner, the
// error with Retry, the empty state, or the day chips over the shown day's
// rows. A row (click, Enter, Select) closes the sheet and plays. A
// horizontal fling of 300 px/s or more changes the day; in TV mode so do the
// previous and next keys (taken also at either end).
OmbrixBottomSheet {
    id: root
    objectName: "catchupProgramsSheet"
    required property CatchupProgramsSheetModel model
    scrollControlled: true
    showDragHandle: true
    topRadius: 24
    sheetColor: Theme.surface

    onClosed: root.model.dismiss()
    onOpened: body.forceActiveFocus(Qt.TabFocusReason)
    Connections {
        target: root.model
        function onCloseRequested() { root.close() }
    }

    FocusScope {
        id: body
        width: parent ? parent.width : 0
        implicitHeight: Math.round(0.85 * root.available)
        height: implicitHeight
        Keys.onPressed: (event) => {
            if (root.model.status === CatchupProgramsSheetModel.Status.ready)
                event.accepted = root.model.dayKey(event.key, Qt.application.layoutDirection === Qt.RightToLeft);
        }

        Row {
            id: header
            x: 20
            y: 8
            width: body.width - 40
            height: 56
            spacing: 12
            Image {
                objectName: "catchupSheetLogo"
                visible: root.model.logoUrl.length > 0
                width: 44
                height: 44
                anchors.verticalCenter: parent.verticalCenter
                source: root.model.logoUrl.length > 0 ? NetworkImages.source(root.model.logoUrl) : ""
                sourceSize.width: 88
                fillMode: Image.PreserveAspectFit
                asynchronous: true
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: header.width - 56
                Text {
                    width: parent.width
                    text: root.model.channelTitle
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: Theme.titleLarge.font
                    color: Theme.onSurface
                }
                Text {
                    objectName: "catchupSheetDays"
                    visible: root.model.daysLine.length > 0
                    text: root.model.daysLine
                    textFormat: Text.PlainText
                    font: Theme.bodySmall.font
                    color: Theme.onSurfaceVariant
                }
            }
        }
        Rectangle {
            id: divider
            y: header.y + header.height + 8
            width: body.width
            height: 1
            color: Theme.outlineVariant
        }

        Item {
            id: content
            y: divider.y + 1
            width: body.width
            height: body.height - y

            OmbrixCircularProgress {
                visible: root.model.status === CatchupProgramsSheetModel.Status.loading
                anchors.centerIn: parent
                width: 36
                height: 36
            }
            ErrorState {
                objectName: "catchupSheetError"
                visible: root.model.status === CatchupProgramsSheetModel.Status.failed
                anchors.fill: parent
                message: AppLocalizations.failedToLoadCatchup
                hasRetry: true
                onRetry: root.model.retry()
            }
            EmptyState {
                objectName: "catchupSheetEmpty"
                visible: root.model.status === CatchupProgramsSheetModel.Status.empty
                anchors.fill: parent
                glyph: Glyphs.inbox
                title: AppLocalizations.noProgramsAvailable
                message: AppLocalizations.noProgramsSubtitle
            }

            HorizontalScrollView {
                id: chips
                objectName: "catchupDayChips"
                visible: root.model.status === CatchupProgramsSheetModel.Status.ready
                x: 16
                y: 8
                width: content.width - 32
                height: 48
                spacing: 8
                model: root.model.dayLabels
                currentIndex: root.model.shownDay
                onCurrentIndexChanged: chips.positionViewAtIndex(chips.currentIndex, ListView.Center)
                delegate: OmbrixChoicePill {
                    required property string modelData
                    required property int index
                    objectName: "catchupDay_" + index
                    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                    text: modelData
                    selected: index === root.model.selectedDay
                    focusPolicy: Qt.StrongFocus
                    onSelectionRequested: root.model.selectDay(index)
                }
            }

            ListView {
                id: rows
                objectName: "catchupProgramRows"
                visible: root.model.status === CatchupProgramsSheetModel.Status.ready
                y: chips.y + chips.height + 8
                width: content.width
                height: content.height - y
                clip: true
                bottomMargin: 40
                focus: true
                keyNavigationEnabled: true
                model: root.model.rows
                DragHandler {
                    target: null
                    xAxis.enabled: true
                    yAxis.enabled: false
                    onActiveChanged: if (!active) root.model.fling(centroid.velocity.x)
                }
                delegate: FocusScope {
                    id: row
                    required property var modelData  // a row map of the model
                    required property int index
                    objectName: "catchupProgram_" + index
                    width: rows.width
                    height: 72
                    focus: row.index === 0
                    activeFocusOnTab: true
                    Accessible.role: Accessible.Button
                    Accessible.name: row.modelData.accessibleLabel
                    Keys.onPressed: (event) => {
                        const name = FocusToolkit.logicalKey(event.key);
                        if (name === "Enter" || name === "Select") {
                            root.model.openProgram(row.index);
                            event.accepted = true;
                        }
                    }
                    Rectangle {
                        anchors.fill: parent
                        anchors.leftMargin: 16
                        anchors.rightMargin: 16
                        anchors.topMargin: 4
                        anchors.bottomMargin: 4
                        radius: 12
                        color: Theme.surfaceContainer
                        border.width: row.activeFocus ? 2 : 0
                        border.color: Theme.primary
                        Row {
                            anchors.fill: parent
                            anchors.margins: 10
                            spacing: 12
                            Column {
                                width: 52
                                anchors.verticalCenter: parent.verticalCenter
                                Text {
                                    text: row.modelData.start
                                    textFormat: Text.PlainText
                                    font.bold: true
                                    color: Theme.onSurface
                                }
                                Text {
                                    text: row.modelData.end
                                    textFormat: Text.PlainText
                                    font: Theme.bodySmall.font
                                    color: Theme.onSurfaceVariant
                                }
                            }
                            Column {
                                width: parent.width - 52 - 36 - 24
                                anchors.verticalCenter: parent.verticalCenter
                                Text {
                                    width: parent.width
                                    text: row.modelData.title
                                    textFormat: Text.PlainText
                                    maximumLineCount: 2
                                    wrapMode: Text.Wrap
                                    elide: Text.ElideRight
                                    color: Theme.onSurface
                                }
                                Text {
                                    visible: text.length > 0
                                    width: parent.width
                                    text: row.modelData.description
                                    textFormat: Text.PlainText
                                    maximumLineCount: 2
                                    wrapMode: Text.Wrap
                                    elide: Text.ElideRight
                                    font: Theme.bodySmall.font
                                    color: Theme.onSurfaceVariant
                                }
                            }
                            OmbrixIcon {
                                objectName: "catchupProgramPlay"
                                anchors.verticalCenter: parent.verticalCenter
                                glyph: Glyphs.play
                                color: row.activeFocus ? Theme.primary : Theme.onSurfaceVariant
                            }
                        }
                    }
                    TapHandler {
                        onTapped: root.model.openProgram(row.index)
                    }
                }
            }
        }
    }
}
