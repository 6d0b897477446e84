pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Settings

// The application log, live: filter by level, clear, send to support.
Page {
    id: page
    // The router's entry: a map of the route's fields (RouterModel), so a var.
    property var entry: ({})
    property RouterModel router
    property DebugLogViewModel model: DebugLogViewModel {}

    background: Rectangle { color: Theme.scaffoldBackground }

    Connections {
        target: page.model
        function onCloseRequested() { if (page.router && page.router.canPop) page.router.pop() }
    }

    header: OmbrixAppBar {
        title: AppLocalizations.debugLogs
        titleObjectName: "debugTitle"
        canGoBack: page.router !== null && page.router.canPop
        onBackRequested: page.router.pop()
        OmbrixIconButton {
            objectName: "debugFilterButton"
            glyph: Glyphs.filter
            label: AppLocalizations.debugFilter
            onClicked: filterMenu.open()
        }
    }

    OmbrixActionMenu {
        id: filterMenu
        OmbrixActionGroup {
            Repeater {
                model: page.model.filterNames
                OmbrixActionRow {
                    required property string modelData
                    required property int index
                    title: modelData
                    selected: index === page.model.filterIndex
                    showCheckWhenSelected: true
                    onActivated: {
                        page.model.chooseFilter(index);
                        filterMenu.close();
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

            OmbrixFilledButton {
                objectName: "debugSendButton"
                enabled: !page.model.sending
                busy: page.model.sending
                glyph: Glyphs.send
                text: AppLocalizations.debugSend
                onClicked: page.model.send()
            }
            OmbrixOutlinedButton {
                objectName: "debugClearButton"
                glyph: Glyphs.trash2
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

            EmptyState {
                objectName: "debugEmpty"
                anchors.fill: parent
                visible: page.model.empty
                title: AppLocalizations.debugEmpty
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
