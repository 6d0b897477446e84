import QtQuick
import Ombrix.Domain
import Ombrix.Kit

// The skip control while the controls are hidden: a frosted pill 24 px from
// the end edge and 100 px from the bottom with "Skip intro", "Skip recap"
// or "Skip credits" and the skip glyph. A click skips; with the controls
// hidden Enter skips through the player's key table and Back dismisses.
Item {
    id: pill
    required property PlayerSkipSegmentControl model
    property Item backdrop: null

    implicitWidth: row.implicitWidth + 32
    implicitHeight: 44
    visible: pill.model?.pillShown ?? false
    Accessible.role: Accessible.Button
    Accessible.name: pill.model?.label ?? ""
    Accessible.onPressAction: pill.model.skip()

    FrostedContainer {
        anchors.fill: parent
        backdrop: pill.backdrop
        radius: 22
        color: "#B3161616"
        borderColor: "#33FFFFFF"
        borderWidth: 1
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 8
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: pill.model?.label ?? ""
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 15
            font.weight: Font.Bold
        }
        OmbrixIcon {
            anchors.verticalCenter: parent.verticalCenter
            glyph: PlayerGlyphs.nextEpisode
            size: 16
            color: "white"
        }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: pill.model.skip()
    }
}
