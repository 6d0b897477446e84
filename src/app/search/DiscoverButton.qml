import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// A footer or empty-view button of the discover wizard: filled in the
// primary colour (`primary`) or a text button with the back arrow first.
FocusScope {
    id: root
    property string label
    property bool primary: true
    property string glyph: root.primary ? "\uE06F" : "\uE06E"
    property string focusKey
    signal activated()

    implicitHeight: 48
    implicitWidth: content.implicitWidth + 32
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: root.label
    Accessible.onPressAction: root.activated()
    Keys.onReturnPressed: root.activated()
    Keys.onEnterPressed: root.activated()
    Keys.onSpacePressed: root.activated()

    Rectangle {
        anchors.fill: parent
        anchors.margins: -3
        radius: 15
        visible: root.activeFocus
        color: "transparent"
        border.width: 2.5
        border.color: root.primary ? Theme.primary : Theme.text
    }
    Rectangle {
        anchors.fill: parent
        radius: 12
        color: root.primary ? Theme.primary
               : mouse.containsMouse ? Qt.alpha(Theme.text, 0.06) : "transparent"
    }
    Row {
        id: content
        anchors.centerIn: parent
        spacing: 6
        layoutDirection: root.primary ? Qt.RightToLeft : Qt.LeftToRight
        OmbrixIcon {
            anchors.verticalCenter: parent.verticalCenter
            glyph: root.glyph
            mirrored: true
            size: 20
            color: root.primary ? Theme.onPrimary : Theme.text
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.label
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: 14 * Theme.textScale
            font.weight: root.primary ? Font.Bold : Font.DemiBold
            color: root.primary ? Theme.onPrimary : Theme.text
        }
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.activated()
    }
}
