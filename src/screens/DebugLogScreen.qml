pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ombrix.Core

// The application log, live: filter by level, clear, send to support.
Page {
    id: page
    property var entry: ({})
    property RouterModel router
    property DebugLogViewModel model: DebugLogViewModel {}

    background: Rectangle { color: Theme.scaffoldBackground }

    Connections {
        target: page.model
        function onCloseRequested() { if (page.router && page.router.canPop) page.router.pop() }
    }

    header: ToolBar {
        background: Rectangle { color: Theme.surface }
        RowLayout {
            anchors.fill: parent
            ToolButton {
                text: "\u2190"
                visible: page.router !== null && page.router.canPop
                onClicked: page.router.pop()
            }
            Label {
                objectName: "debugTitle"
                text: AppLocalizations.debugLogs
                textFormat: Text.PlainText
                color: Theme.onSurface
                font.pixelSize: 20
                Layout.fillWidth: true
            }
            ToolButton {
                id: filterButton
                objectName: "debugFilterButton"
                text: "\u2630"
                ToolTip.text: AppLocalizations.debugFilter
                ToolTip.visible: hovered
                onClicked: filterMenu.open()
                Menu {
                    id: filterMenu
                    Repeater {
                        model: page.model.filterNames
                        MenuItem {
                            required property string modelData
                            required property int index
                            text: modelData
                            onTriggered: page.model.chooseFilter(index)
                        }
                    }
                }
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Flow {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 8
            Layout.bottomMargin: 8
            spacing: 12

            Button {
                objectName: "debugSendButton"
                visible: !page.model.sending
                enabled: !page.model.sending
                highlighted: true
                text: AppLocalizations.debugSend
                onClicked: page.model.send()
            }
            Row {
                visible: page.model.sending
                spacing: 8
                BusyIndicator { width: 16; height: 16; running: page.model.sending }
                Label { text: "Sending..."; textFormat: Text.PlainText; color: Theme.onSurface }
            }
            Button {
                objectName: "debugClearButton"
                flat: true
                text: AppLocalizations.debugClear
                onClicked: page.model.clear()
            }
            Label {
                objectName: "debugCounter"
                text: page.model.counterText
                textFormat: Text.PlainText
                color: Theme.onSurface
                opacity: 0.5
                font.pixelSize: 12
            }
        }

        Label {
            objectName: "debugStatus"
            visible: page.model.status.length > 0
            Layout.leftMargin: 16
            Layout.bottomMargin: 8
            text: page.model.status
            textFormat: Text.PlainText
            color: page.model.statusIsError ? Theme.error : Theme.primary
        }

        Rectangle { Layout.fillWidth: true; height: 1; color: Theme.onSurface; opacity: 0.12 }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Label {
                objectName: "debugEmpty"
                anchors.centerIn: parent
                visible: page.model.empty
                text: AppLocalizations.debugEmpty
                textFormat: Text.PlainText
                color: Theme.onSurface
                opacity: 0.5
            }

            ListView {
                id: list
                anchors.fill: parent
                visible: !page.model.empty
                clip: true
                model: page.model
                verticalLayoutDirection: ListView.BottomToTop
                delegate: Text {
                    id: line
                    required property string markup
                    width: ListView.view.width
                    leftPadding: 12
                    rightPadding: 12
                    topPadding: 1
                    bottomPadding: 1
                    font.family: "monospace"
                    font.pixelSize: 11
                    lineHeight: 1.3
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    wrapMode: Text.Wrap
                    // Built and escaped by the model: the log text stays plain.
                    textFormat: Text.StyledText
                    text: line.markup
                }
            }
        }
    }
}
