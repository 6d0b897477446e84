pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Kit

// One add-on stream on a raised surface: a play symbol in the primary colour
// for a stream that plays, else the error state's symbol, muted; then the
// stream's name (bold), title and description, each only when it has text,
// or the add-on's name alone. Only a playable row answers a tap or a press.
FocusScope {
    id: tile
    required property string name
    required property string streamTitle
    required property string description
    required property string fallback
    required property bool playable
    signal activated()

    implicitHeight: body.implicitHeight + 24
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: tile.name.length > 0 ? tile.name : tile.fallback
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Select
                || event.key === Qt.Key_Space) {
            event.accepted = true
            if (!event.isAutoRepeat && tile.playable)
                tile.activated()
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: pointer.containsMouse ? Theme.surfaceContainerHigh : Theme.surfaceContainer
        border.width: tile.activeFocus ? 2 : 0
        border.color: Theme.primary
    }
    MouseArea {
        id: pointer
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: tile.playable ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: if (tile.playable) tile.activated()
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
            objectName: tile.playable ? "streamTilePlay" : "streamTileMuted"
            Layout.alignment: Qt.AlignTop
            glyph: tile.playable ? Glyphs.play : Glyphs.circleAlert
            size: 22
            color: tile.playable ? Theme.primary : Theme.mutedText
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                Layout.fillWidth: true
                visible: text.length > 0
                text: tile.name.length > 0 ? tile.name : tile.fallback
                textFormat: Text.PlainText
                color: Theme.text
                font.pointSize: Theme.titleSmall.font.pointSize
                font.weight: Font.Bold
                wrapMode: Text.Wrap
            }
            Text {
                Layout.fillWidth: true
                visible: tile.streamTitle.length > 0
                text: tile.streamTitle
                textFormat: Text.PlainText
                color: Theme.mutedText
                font: Theme.bodyMedium.font
                wrapMode: Text.Wrap
            }
            Text {
                Layout.fillWidth: true
                visible: tile.description.length > 0
                text: tile.description
                textFormat: Text.PlainText
                color: Theme.mutedText
                font: Theme.bodyMedium.font
                wrapMode: Text.Wrap
            }
        }
    }
}
