import QtQuick
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Kit

// A card of the update section: a 36 px circle holding the icon or a spinner
// (`busy`), the title over an optional subtitle, then an optional trailing
// item. With `tappable` a click, or Enter and Space while it holds the
// focus, runs `tapped`; in TV mode the focus shows as a 2.5 px primary
// border with a soft glow.
FocusScope {
    id: card
    property string glyph
    property color accentColor: Theme.primary
    property color accentBackground: Qt.rgba(card.accentColor.r, card.accentColor.g,
                                             card.accentColor.b, 0.12)
    property string title
    property string subtitle
    property bool busy: false
    property bool tappable: false
    property alias trailing: trailingBox.data
    signal tapped()

    implicitHeight: row.implicitHeight + 32
    activeFocusOnTab: card.tappable
    Accessible.role: card.tappable ? Accessible.Button : Accessible.StaticText
    Accessible.name: card.title
    Accessible.description: card.subtitle

    Keys.onPressed: (event) => {
        if (card.tappable && (event.key === Qt.Key_Return || event.key === Qt.Key_Enter
                || event.key === Qt.Key_Space || event.key === Qt.Key_Select)) {
            event.accepted = true
            card.tapped()
        }
    }

    Rectangle {
        anchors.fill: parent
        anchors.margins: -4
        radius: 16
        visible: FocusToolkit.tv && card.activeFocus
        color: "transparent"
        border.width: 4
        border.color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.25)
    }
    Rectangle {
        anchors.fill: parent
        radius: 12
        color: Theme.card
        border.width: FocusToolkit.tv && card.activeFocus ? 2.5 : 1
        border.color: FocusToolkit.tv && card.activeFocus ? Theme.primary : Theme.hairline
    }
    FocusRing {
        visible: !FocusToolkit.tv && card.activeFocus
        cornerRadius: 12
    }
    MouseArea {
        anchors.fill: parent
        enabled: card.tappable
        cursorShape: card.tappable ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: card.tapped()
    }
    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 16
        spacing: 16
        Rectangle {
            Layout.preferredWidth: 36
            Layout.preferredHeight: 36
            Layout.alignment: Qt.AlignVCenter
            radius: 18
            color: card.accentBackground
            OmbrixCircularProgress {
                anchors.centerIn: parent
                visible: card.busy
                width: 18
                height: 18
                strokeWidth: 2
                color: card.accentColor
            }
            OmbrixIcon {
                anchors.centerIn: parent
                visible: !card.busy
                glyph: card.glyph
                size: 18
                color: card.accentColor
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                objectName: "updateCardTitle"
                Layout.fillWidth: true
                text: card.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 15 * Theme.textScale
                font.weight: Font.DemiBold
                color: Theme.text
            }
            Text {
                objectName: "updateStatusText"
                Layout.fillWidth: true
                visible: card.subtitle.length > 0
                text: card.subtitle
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 13 * Theme.textScale
                lineHeight: 1.35
                color: Theme.mutedText
            }
        }
        Item {
            id: trailingBox
            Layout.alignment: Qt.AlignVCenter
            implicitWidth: childrenRect.width
            implicitHeight: childrenRect.height
        }
    }
}
