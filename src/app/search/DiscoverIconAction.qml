import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// A compact pill of the discover results' header: a glyph and its label.
FocusScope {
    id: root
    property string label
    property string glyph
    property string focusKey
    signal activated()

    implicitWidth: row.implicitWidth + 20
    implicitHeight: row.implicitHeight + 12
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: root.label
    Accessible.onPressAction: root.activated()
    Keys.onReturnPressed: root.activated()
    Keys.onEnterPressed: root.activated()
    Keys.onSpacePressed: root.activated()

    Rectangle {
        anchors.fill: parent
        radius: 16
        color: root.activeFocus ? Qt.alpha(Theme.primary, 0.12) : "transparent"
        border.width: 1.5
        border.color: root.activeFocus ? Theme.primary : Theme.hairline
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        OmbrixIcon {
            anchors.verticalCenter: parent.verticalCenter
            glyph: root.glyph
            size: 16
            color: Theme.mutedText
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.label
            textFormat: Text.PlainText
            font.pixelSize: 13 * Theme.textScale
            font.weight: Font.DemiBold
            color: Theme.mutedText
        }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.activated()
    }
}
