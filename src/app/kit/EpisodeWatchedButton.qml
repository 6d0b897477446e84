import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// The round watched toggle of an episode card: a 22 px disc, filled with
// the success colour when watched, dark otherwise, in a 48 px target.
Item {
    id: button
    property bool watched: false
    signal toggled()

    implicitWidth: 48
    implicitHeight: 48
    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: button.watched
    Accessible.name: button.watched ? AppLocalizations.markAsUnwatched : AppLocalizations.markAsWatched
    Accessible.onPressAction: button.toggled()

    Rectangle {
        anchors.centerIn: parent
        width: 22
        height: 22
        radius: 11
        color: button.watched ? Qt.rgba(Theme.success.r, Theme.success.g, Theme.success.b, 0.85) : "#8C000000"
        OmbrixIcon {
            anchors.centerIn: parent
            glyph: Glyphs.check
            size: 13
            color: button.watched ? "white" : Theme.mutedText
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.toggled()
    }
    OmbrixToolTip {
        shown: area.containsMouse
        text: button.watched ? AppLocalizations.markAsUnwatched : AppLocalizations.markAsWatched
    }
}
