pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Domain
import Ombrix.Kit

// The channel list overlay of the live player: a 410 px panel against the
// start edge on a dark gradient, the header "Channel list" with the count,
// and one 68 px row per channel (number, logo, title, programme, a play
// mark on the playing one), built only as they scroll into view. The
// cursor row has a light border; the panel's state handles the keys and
// keeps the cursor row in view. Taps on the panel stay in it.
FocusScope {
    id: panel
    required property LiveTvChannelListState list
    readonly property LiveChannelEntriesModel entries: panel.list.entries
    readonly property bool rtl: Qt.application.layoutDirection === Qt.RightToLeft

    width: panel.list.panelWidth
    focus: true
    Component.onCompleted: {
        panel.forceActiveFocus()
        Qt.callLater(panel.scrollCursorIntoView)
    }
    Keys.onPressed: (event) => {
        event.accepted = panel.list.handleKey(event.key, event.isAutoRepeat)
    }
    Accessible.name: AppLocalizations.channelList

    function scrollCursorIntoView() {
        const maxOffset = Math.max(0, rows.contentHeight - rows.height)
        rows.contentY = panel.list.cursorScrollOffset(rows.contentY, rows.height, maxOffset)
    }
    Connections {
        target: panel.list
        function onCursorChanged() { panel.scrollCursorIntoView() }
    }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0.0; color: panel.rtl ? "#00000000" : "#F2000000" }
            GradientStop { position: 0.75; color: "#D9000000" }
            GradientStop { position: 1.0; color: panel.rtl ? "#F2000000" : "#00000000" }
        }
    }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
    }
    Item {
        id: header
        objectName: "liveChannelListHeader"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 16
        height: 40
        Text {
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: AppLocalizations.channelList
            color: "white"
            font.pixelSize: 18 * Theme.textScale
            font.weight: Font.Bold
        }
        Text {
            objectName: "liveChannelListCount"
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.verticalCenter: parent.verticalCenter
            text: panel.entries.count
            color: "#99FFFFFF"
            font.pixelSize: 14 * Theme.textScale
        }
    }
    ListView {
        id: rows
        objectName: "liveChannelListRows"
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 12
        anchors.rightMargin: 36
        anchors.bottomMargin: 12
        clip: true
        cacheBuffer: 0
        boundsBehavior: Flickable.StopAtBounds
        model: panel.entries
        delegate: Rectangle {
            id: row
            required property int index
            required property int number
            required property string title
            required property string programme
            required property string imageUrl
            required property bool playing
            readonly property bool cursor: row.index === panel.list.cursor
            objectName: "liveChannelListRow" + row.index
            width: ListView.view.width
            height: panel.list.rowHeight
            radius: 10
            color: row.cursor ? "#26FFFFFF" : "transparent"
            border.width: row.cursor ? 2 : 0
            border.color: "#CCFFFFFF"
            Accessible.role: Accessible.Button
            Accessible.name: row.title
            Accessible.focused: row.cursor
            Accessible.selected: row.playing
            Text {
                id: numberText
                anchors.left: parent.left
                anchors.leftMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                width: 40
                text: row.number
                color: "#99FFFFFF"
                font.pixelSize: 13 * Theme.textScale
                horizontalAlignment: Text.AlignRight
            }
            Rectangle {
                id: logoBox
                anchors.left: numberText.right
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                width: 48
                height: 48
                radius: 8
                color: "#14FFFFFF"
                Image {
                    id: logo
                    anchors.fill: parent
                    anchors.margins: 4
                    source: NetworkImages.source(row.imageUrl)
                    sourceSize.width: 96
                    fillMode: Image.PreserveAspectFit
                    asynchronous: true
                    cache: false
                    visible: logo.status === Image.Ready
                }
                OmbrixIcon {
                    anchors.centerIn: parent
                    visible: logo.status !== Image.Ready
                    glyph: PlayerGlyphs.channels
                    size: 20
                    color: "#40FFFFFF"
                }
            }
            Column {
                anchors.left: logoBox.right
                anchors.leftMargin: 12
                anchors.right: playMark.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    width: parent.width
                    text: row.title
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: 15 * Theme.textScale
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Text {
                    width: parent.width
                    visible: row.programme.length > 0
                    text: row.programme
                    textFormat: Text.PlainText
                    color: "#99FFFFFF"
                    font.pixelSize: 12 * Theme.textScale
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
            OmbrixIcon {
                id: playMark
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                visible: row.playing
                glyph: PlayerGlyphs.play
                size: 16
                color: "white"
            }
            MouseArea {
                anchors.fill: parent
                onClicked: panel.list.tapRow(row.index)
            }
        }
    }
}
