pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Domain
import Ombrix.Kit

// The next-episode popup: a frosted panel 24 px from the end edge and 100 px
// from the bottom, at most 380 wide: the "Next" glyph, "Next" with "Playing
// in N..." below it and an "Ns" badge; then "Cancel" and "Play Now". The
// panel takes no focus of its own; "Play Now" takes it when the popup opens.
// Left focuses "Cancel", Right "Play Now" (swapped right to left), Enter
// activates, Escape and Back cancel.
Item {
    id: popup
    required property NextEpisodePopupModel model
    required property PlayerInput input
    property Item backdrop: null

    width: Math.min(380, Math.max(0, (parent ? parent.width : 380) - 48))
    height: column.implicitHeight + 32
    visible: popup.model?.visible ?? false
    onVisibleChanged: if (visible) playNow.forceActiveFocus()

    function handleKey(event) {
        const rtl = Qt.application.layoutDirection === Qt.RightToLeft
        const left = rtl ? Qt.Key_Right : Qt.Key_Left
        const right = rtl ? Qt.Key_Left : Qt.Key_Right
        if (event.key === left) {
            cancel.forceActiveFocus()
        } else if (event.key === right) {
            playNow.forceActiveFocus()
        } else if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back) {
            popup.model.cancel()
        } else {
            return
        }
        event.accepted = true
    }

    FrostedContainer {
        anchors.fill: parent
        backdrop: popup.backdrop
        radius: 24
        color: "#B3161616"
        borderColor: "#26FFFFFF"
        borderWidth: 1
    }
    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Rectangle {
                Layout.preferredWidth: 36
                Layout.preferredHeight: 36
                radius: 18
                color: "#33FFFFFF"
                OmbrixIcon {
                    anchors.centerIn: parent
                    glyph: PlayerGlyphs.nextEpisode
                    size: 18
                    color: "white"
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    Layout.fillWidth: true
                    text: AppLocalizations.nextEpisode
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: 16
                    font.weight: Font.Bold
                    elide: Text.ElideRight
                }
                Text {
                    objectName: "nextEpisodePlayingIn"
                    Layout.fillWidth: true
                    text: popup.model?.playingInText ?? ""
                    textFormat: Text.PlainText
                    color: "#B3FFFFFF"
                    font.pixelSize: 13
                    elide: Text.ElideRight
                }
            }
            Rectangle {
                Layout.preferredHeight: 24
                Layout.preferredWidth: badge.implicitWidth + 16
                radius: 12
                color: "#33FFFFFF"
                Text {
                    id: badge
                    anchors.centerIn: parent
                    text: popup.model?.badgeText ?? ""
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    font.family: PlayerViewRules.tabularFamily
                }
            }
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            PlayerControlButton {
                id: cancel
                objectName: "nextEpisodeCancel"
                input: popup.input
                circular: false
                showLabel: true
                glyphSize: 16
                glyph: PlayerGlyphs.close
                label: AppLocalizations.cancel
                Keys.onPressed: (event) => popup.handleKey(event)
                onActivated: popup.model.cancel()
            }
            PlayerControlButton {
                id: playNow
                objectName: "nextEpisodePlayNow"
                input: popup.input
                circular: false
                showLabel: true
                glyphSize: 16
                glyph: PlayerGlyphs.play
                label: AppLocalizations.playNow
                Keys.onPressed: (event) => popup.handleKey(event)
                onActivated: popup.model.playNow()
            }
        }
    }
}
