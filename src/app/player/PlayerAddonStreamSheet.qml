pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Domain
import Ombrix.Kit

// The add-on stream sheet over the player: "Change quality" and one tile per
// stream (a play symbol in the primary colour for a stream with an address,
// else a dimmed one; the version's name, the add-on, the stream's own name,
// its description and the quality badge). In TV mode the first tile has the
// focus; elsewhere none has it until Tab or an arrow key. Up and Down move
// through the tiles, Enter or Select picks a playable one, Escape dismisses.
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
        tiles.currentIndex = sheet.streams?.initialFocusRow ?? -1
        tiles.forceActiveFocus()
    }
    onClosed: sheet.streams?.dismissSheet()

    Item {
        implicitHeight: Math.min(sheet.available * 0.75, heading.implicitHeight + tiles.contentHeight + 40)
        ColumnLayout {
            objectName: "addonStreamSheet"
            anchors.fill: parent
            anchors.bottomMargin: 16
            spacing: 12
            Text {
                id: heading
                Layout.fillWidth: true
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                text: sheet.streams?.sheetTitle ?? ""
                textFormat: Text.PlainText
                color: Theme.text
                font: Theme.titleLarge.font
                maximumLineCount: 1
                elide: Text.ElideRight
            }
            ListView {
                id: tiles
                objectName: "addonStreamTiles"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.leftMargin: 12
                Layout.rightMargin: 12
                clip: true
                spacing: 6
                focus: true
                keyNavigationEnabled: true
                model: sheet.streams?.rows ?? null
                currentIndex: -1
                Keys.onPressed: (event) => {
                    if ((event.key === Qt.Key_Down || event.key === Qt.Key_Up) && tiles.currentIndex < 0 && tiles.count > 0) {
                        tiles.currentIndex = 0
                        event.accepted = true
                    }
                }
                delegate: FocusScope {
                    id: tile
                    required property int index
                    required property string title
                    required property string addonName
                    required property string streamName
                    required property string description
                    required property string quality
                    required property bool playable
                    objectName: "addonStreamTile" + tile.index
                    width: ListView.view.width
                    implicitHeight: body.implicitHeight + 20
                    focus: ListView.isCurrentItem
                    activeFocusOnTab: true
                    Accessible.role: Accessible.Button
                    Accessible.name: tile.title
                    Keys.onPressed: (event) => {
                        if (sheet.input.isActivationKey(event.key)) {
                            event.accepted = true
                            if (!event.isAutoRepeat && tile.playable)
                                sheet.streams.chooseSheetRow(tile.index)
                        }
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: 12
                        color: tile.activeFocus ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.22)
                                                : pointer.containsMouse ? Theme.surfaceContainerHigh : Theme.surfaceContainer
                        border.width: tile.activeFocus ? 2 : 0
                        border.color: Theme.primary
                    }
                    MouseArea {
                        id: pointer
                        anchors.fill: parent
                        hoverEnabled: true
                        enabled: tile.playable
                        cursorShape: tile.playable ? Qt.PointingHandCursor : Qt.ArrowCursor
                        onClicked: sheet.streams.chooseSheetRow(tile.index)
                    }
                    RowLayout {
                        id: body
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        anchors.leftMargin: 14
                        anchors.rightMargin: 14
                        spacing: 12
                        OmbrixIcon {
                            glyph: PlayerGlyphs.play
                            size: 22
                            color: tile.playable ? Theme.primary : Theme.mutedText
                            opacity: tile.playable ? 1 : 0.5
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Text {
                                Layout.fillWidth: true
                                text: tile.title
                                textFormat: Text.PlainText
                                color: Theme.text
                                font.pointSize: Theme.bodyLarge.font.pointSize
                                font.weight: Font.DemiBold
                                maximumLineCount: 1
                                elide: Text.ElideRight
                            }
                            Text {
                                Layout.fillWidth: true
                                text: tile.addonName
                                textFormat: Text.PlainText
                                color: Theme.mutedText
                                font: Theme.bodySmall.font
                                maximumLineCount: 1
                                elide: Text.ElideRight
                            }
                            Text {
                                Layout.fillWidth: true
                                visible: tile.streamName.length > 0
                                text: tile.streamName
                                textFormat: Text.PlainText
                                color: Theme.mutedText
                                font: Theme.bodySmall.font
                                maximumLineCount: 1
                                elide: Text.ElideRight
                            }
                            Text {
                                Layout.fillWidth: true
                                visible: tile.description.length > 0
                                text: tile.description
                                textFormat: Text.PlainText
                                color: Theme.mutedText
                                font: Theme.bodySmall.font
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                            }
                        }
                        Rectangle {
                            visible: tile.quality.length > 0
                            implicitWidth: badge.implicitWidth + 16
                            implicitHeight: 24
                            radius: 12
                            color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.18)
                            Text {
                                id: badge
                                anchors.centerIn: parent
                                text: tile.quality
                                textFormat: Text.PlainText
                                color: Theme.primary
                                font: Theme.labelSmall.font
                            }
                        }
                    }
                }
            }
        }
    }
}
