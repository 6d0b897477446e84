import QtQuick
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Domain
import Ombrix.Settings

// The side panel every picker of the player opens in: a dark dialog at the
// end side, 16 px from the edges, `panels.width` wide and the screen's
// height less 32 px (at most 560), with a header (title, close button), the
// body of the open panel's kind and, when asked, a footer ("Go back", "OK").
// A click beside it closes it. A facet that adds a panel kind adds its body
// to `bodyOf` below.
Item {
    id: host
    required property PlayerPanels panels
    required property PlayerInput input

    visible: host.panels.open

    function bodyOf(kind: int): Component {
        switch (kind) {
        case PlayerPanels.Options: return optionsBody
        case PlayerPanels.Episodes: return episodesBody
        case PlayerPanels.Tracks: return tracksBody
        case PlayerPanels.SleepTimer: return sleepTimerBody
        case PlayerPanels.SubtitleStyle: return subtitleStyleBody
        case PlayerPanels.Quality: return qualityBody
        default: return null
        }
    }

    // The barrier: transparent, a click closes the panel.
    MouseArea {
        anchors.fill: parent
        enabled: host.panels.open
        acceptedButtons: Qt.AllButtons
        onClicked: host.panels.close()
        Accessible.name: AppLocalizations.close
    }

    FocusScope {
        id: dialog
        objectName: "playerPanel"
        focus: host.panels.open
        width: Math.min(host.panels.width, Math.max(0, host.width - 32))
        height: PlayerViewRules.panelHeight(host.height)
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        onVisibleChanged: if (visible) dialog.forceActiveFocus()
        // Back closes the panel; no other key reaches the player under it
        // (Tab still moves the focus).
        Keys.onPressed: (event) => {
            if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back) {
                host.panels.close()
                event.accepted = true
            } else if (event.key !== Qt.Key_Tab && event.key !== Qt.Key_Backtab) {
                event.accepted = true
            }
        }

        Rectangle {
            anchors.fill: parent
            radius: 16
            color: PlayerPanelPalette.panelBackground
            border.width: 1
            border.color: "#26FFFFFF"
        }
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
        }
        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 16
            spacing: 12
            RowLayout {
                Layout.fillWidth: true
                Text {
                    objectName: "playerPanelTitle"
                    Layout.fillWidth: true
                    text: host.panels.title
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: 18
                    font.weight: Font.Bold
                    elide: Text.ElideRight
                }
                PlayerControlButton {
                    objectName: "playerPanelClose"
                    input: host.input
                    diameter: 36
                    glyphSize: 18
                    glyph: PlayerGlyphs.close
                    label: AppLocalizations.close
                    onActivated: host.panels.close()
                }
            }
            Loader {
                id: body
                Layout.fillWidth: true
                Layout.fillHeight: true
                focus: true
                active: host.panels.open
                sourceComponent: host.bodyOf(host.panels.kind)
            }
            RowLayout {
                visible: host.panels.showFooter
                Layout.fillWidth: true
                spacing: 8
                Item { Layout.fillWidth: true }
                PlayerPanelFooterButton {
                    objectName: "playerPanelBack"
                    visible: host.panels.hasBack
                    input: host.input
                    text: AppLocalizations.goBack
                    onClicked: host.panels.back()
                }
                PlayerPanelFooterButton {
                    objectName: "playerPanelOk"
                    input: host.input
                    text: AppLocalizations.ok
                    onClicked: host.panels.close()
                }
            }
        }
    }

    Component {
        id: episodesBody
        PlayerEpisodeBrowser {
            model: host.panels.model as PlayerEpisodeCatalog
            input: host.input
        }
    }
    Component {
        id: tracksBody
        PlayerTracksPanelBody {
            tracks: host.panels.model as PlayerTracksPanel
            input: host.input
        }
    }
    Component {
        id: sleepTimerBody
        SleepTimerPickerBody {
            timer: host.panels.model as PlayerSleepTimer
            input: host.input
        }
    }
    Component {
        id: subtitleStyleBody
        Flickable {
            clip: true
            contentWidth: width
            contentHeight: editor.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            focus: true
            SubtitleCustomizationDialog {
                id: editor
                objectName: "subtitleStyleEditor"
                width: parent.width
                focus: true
                color: "transparent"
                player: host.panels.model
                onCloseRequested: host.panels.close()
            }
        }
    }
    Component {
        id: qualityBody
        PlayerQualityPickerBody {
            quality: host.panels.model as PlayerQualitySwitch
            input: host.input
        }
    }
    Component {
        id: optionsBody
        PlayerOptionsList {
            model: host.panels.options
            input: host.input
            onChosen: (row) => host.panels.activateOption(row)
        }
    }
}
