pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// The cast part of the sections while person hits are awaited: the header
// with a small spinner over five skeleton cards.
Column {
    id: root
    SearchSectionHeader {
        width: root.width
        glyph: Glyphs.userRound
        title: AppLocalizations.castAndCrew
        busy: true
    }
    Item {
        width: root.width
        height: 172
        clip: true
        Row {
            x: 16
            spacing: 12
            Repeater {
                model: 5
                Rectangle {
                    width: 118
                    height: 160
                    radius: 16
                    color: Qt.alpha(Theme.surface, 0.5)
                    border.color: Theme.hairline
                    Column {
                        x: 12
                        y: 12
                        width: parent.width - 24
                        spacing: 0
                        Rectangle { width: 72; height: 72; radius: 36; color: Theme.raised; anchors.horizontalCenter: parent.horizontalCenter }
                        Item { width: 1; height: 12 }
                        Rectangle { width: 80; height: 12; radius: 4; color: Theme.raised; anchors.horizontalCenter: parent.horizontalCenter }
                        Item { width: 1; height: 8 }
                        Rectangle { width: 60; height: 10; radius: 4; color: Theme.raised; opacity: 0.6; anchors.horizontalCenter: parent.horizontalCenter }
                    }
                }
            }
        }
    }
}
