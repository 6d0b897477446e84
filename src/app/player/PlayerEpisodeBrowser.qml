pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Domain
import Ombrix.Kit

// The episode browser in the player's side panel: a season picker with the
// season's episode count, a divider, and the season's episodes as cards of
// one height (image, gradient, caption; the playing one marked, watched ones
// ticked, unwatched ones blurred under spoiler protection). The playing
// episode takes the focus and the list starts at it. Up and Down move among
// the cards and to the picker; Enter chooses. While the season menu is open
// Back closes the menu, not the panel.
FocusScope {
    id: browser
    required property PlayerEpisodeCatalog model
    required property PlayerInput input
    readonly property real cardHeight: Math.max(
        48 + 3.7 * 11 * Theme.textScale + 2.8 * 15 * Theme.textScale,
        Math.min((browser.width - 16) * 9 / 16, browser.height - 89))

    focus: true

    // ---- Loading and failure ----
    OmbrixCircularProgress {
        anchors.centerIn: parent
        visible: browser.model.status === PlayerEpisodeCatalog.Loading
        color: "white"
    }
    ColumnLayout {
        anchors.centerIn: parent
        width: parent.width - 16
        visible: browser.model.status === PlayerEpisodeCatalog.Failed
        spacing: 12
        Text {
            Layout.fillWidth: true
            text: AppLocalizations.errorGenericRetryHint
            textFormat: Text.PlainText
            color: "white"
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
        PlayerControlButton {
            id: retryButton
            objectName: "playerEpisodeRetry"
            Layout.alignment: Qt.AlignHCenter
            input: browser.input
            circular: false
            showLabel: true
            glyph: PlayerGlyphs.retry
            label: AppLocalizations.retry
            focus: browser.model.status === PlayerEpisodeCatalog.Failed
            onActivated: browser.model.retry()
        }
    }
    Text {
        anchors.centerIn: parent
        width: parent.width - 16
        visible: browser.model.status === PlayerEpisodeCatalog.Loaded && list.count === 0
        text: AppLocalizations.noEpisodesAvailable
        textFormat: Text.PlainText
        color: "white"
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
    }

    // ---- The season and its episodes ----
    ColumnLayout {
        anchors.fill: parent
        visible: browser.model.status === PlayerEpisodeCatalog.Loaded && list.count > 0
        spacing: 8
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            FocusScope {
                id: seasonPicker
                objectName: "player-episode-season"
                Layout.fillWidth: true
                Layout.preferredHeight: Math.max(48, seasonText.implicitHeight + 16)
                activeFocusOnTab: true
                Accessible.role: Accessible.ComboBox
                Accessible.name: browser.model.seasonLabel
                KeyNavigation.down: list
                Keys.onPressed: (event) => {
                    if (browser.input.isActivationKey(event.key)) {
                        event.accepted = true
                        if (!event.isAutoRepeat)
                            seasonMenu.visible ? seasonMenu.close() : seasonMenu.open()
                    }
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 12
                    color: seasonPicker.activeFocus ? "#33FFFFFF" : "#14FFFFFF"
                    border.width: 1
                    border.color: seasonPicker.activeFocus ? "#CCFFFFFF" : "#4DFFFFFF"
                }
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 12
                    Text {
                        id: seasonText
                        Layout.fillWidth: true
                        text: browser.model.seasonLabel
                        textFormat: Text.PlainText
                        color: "white"
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    OmbrixIcon {
                        glyph: PlayerGlyphs.chevron
                        rotation: 90
                        size: 16
                        color: "white"
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: seasonMenu.visible ? seasonMenu.close() : seasonMenu.open()
                }
                Popup {
                    id: seasonMenu
                    y: seasonPicker.height + 4
                    width: seasonPicker.width
                    height: Math.min(seasons.contentHeight + 16, browser.height - seasonPicker.height - 8)
                    padding: 8
                    modal: false
                    focus: true
                    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
                    onOpened: {
                        seasons.currentIndex = browser.model.seasonIndex
                        seasons.forceActiveFocus()
                    }
                    onClosed: seasonPicker.forceActiveFocus()
                    background: Rectangle {
                        radius: 12
                        color: PlayerPanelPalette.panelBackground
                        border.width: 1
                        border.color: "#33FFFFFF"
                    }
                    ListView {
                        id: seasons
                        anchors.fill: parent
                        clip: true
                        focus: true
                        keyNavigationEnabled: true
                        model: browser.model.seasonLabels
                        delegate: FocusScope {
                            id: seasonRow
                            required property int index
                            required property string modelData
                            objectName: "player-episode-season-" + seasonRow.index
                            width: ListView.view.width
                            height: 44
                            focus: ListView.isCurrentItem
                            Accessible.role: Accessible.MenuItem
                            Accessible.name: seasonRow.modelData
                            Keys.onPressed: (event) => {
                                if (browser.input.isActivationKey(event.key)) {
                                    event.accepted = true
                                    if (!event.isAutoRepeat)
                                        seasonRow.choose()
                                } else if (event.key === Qt.Key_Back) {
                                    event.accepted = true
                                    seasonMenu.close()
                                }
                            }
                            function choose() {
                                const changed = seasonRow.index !== browser.model.seasonIndex
                                browser.model.selectSeason(seasonRow.index)
                                if (changed)
                                    list.positionViewAtBeginning()
                                seasonMenu.close()
                            }
                            Rectangle {
                                anchors.fill: parent
                                radius: 8
                                color: seasonRow.activeFocus ? PlayerPanelPalette.focusHighlight : "transparent"
                            }
                            Text {
                                anchors.left: parent.left
                                anchors.leftMargin: 12
                                anchors.verticalCenter: parent.verticalCenter
                                text: seasonRow.modelData
                                textFormat: Text.PlainText
                                color: "white"
                                font.pixelSize: 15
                            }
                            OmbrixIcon {
                                anchors.right: parent.right
                                anchors.rightMargin: 12
                                anchors.verticalCenter: parent.verticalCenter
                                visible: seasonRow.index === browser.model.seasonIndex
                                glyph: PlayerGlyphs.check
                                size: 16
                                color: Theme.primary
                            }
                            MouseArea {
                                anchors.fill: parent
                                onClicked: seasonRow.choose()
                            }
                        }
                    }
                }
            }
            Text {
                visible: 12 * Theme.textScale <= 18
                text: browser.model.episodeCountText
                textFormat: Text.PlainText
                color: "#99FFFFFF"
                font.pixelSize: 12
            }
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: "#26FFFFFF"
        }
        ListView {
            id: list
            objectName: "playerEpisodeList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            focus: true
            keyNavigationEnabled: true
            model: browser.model.episodes
            currentIndex: browser.model.playingRow
            highlightMoveDuration: 0
            cacheBuffer: 0
            ScrollBar.vertical: ScrollBar {}
            Keys.onUpPressed: (event) => {
                if (list.currentIndex === 0)
                    seasonPicker.forceActiveFocus()
                else
                    list.decrementCurrentIndex()
            }
            // The list starts at the playing episode once the rows are there.
            property bool positioned: false
            onCountChanged: {
                if (list.count > 0 && !list.positioned) {
                    list.positioned = true
                    list.currentIndex = browser.model.playingRow
                    list.positionViewAtIndex(list.currentIndex, ListView.Beginning)
                }
            }
            delegate: FocusScope {
                id: row
                required property int index
                required property string episodeKey
                required property string label
                required property string title
                required property string plot
                required property string coverUrl
                required property bool watched
                required property bool playing
                required property bool masked
                objectName: "player-episode-" + row.episodeKey
                width: ListView.view.width
                height: browser.cardHeight + 8
                focus: ListView.isCurrentItem
                Accessible.role: Accessible.Button
                Accessible.name: row.label + " " + row.title
                Accessible.selected: row.playing
                Keys.onPressed: (event) => {
                    if (browser.input.isActivationKey(event.key)) {
                        event.accepted = true
                        if (!event.isAutoRepeat)
                            browser.model.choose(row.index)
                    }
                }
                Rectangle {
                    id: card
                    width: parent.width
                    height: browser.cardHeight
                    radius: 12
                    color: "#1AFFFFFF"
                    clip: true
                    EpisodeSpoilerMask {
                        anchors.fill: parent
                        masked: row.masked
                        EpisodeThumbnailImage {
                            anchors.fill: parent
                            visible: row.coverUrl.length > 0
                            url: row.coverUrl
                            cacheWidth: 1024
                            boxColor: "transparent"
                            masked: row.masked
                        }
                    }
                    Rectangle {
                        anchors.fill: parent
                        gradient: Gradient {
                            GradientStop { position: 0.3; color: "#00000000" }
                            GradientStop { position: 1.0; color: "#D9000000" }
                        }
                    }
                    EpisodeCardOverlay {
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        anchors.margins: 12
                        label: row.label
                        title: row.title
                        plot: row.plot
                        plotMasked: row.masked
                        titleLines: 2
                    }
                    Row {
                        anchors.top: parent.top
                        anchors.right: parent.right
                        anchors.margins: 8
                        spacing: 6
                        Rectangle {
                            visible: row.watched
                            width: 24
                            height: 24
                            radius: 12
                            color: Theme.primary
                            Accessible.name: AppLocalizations.watched
                            OmbrixIcon {
                                anchors.centerIn: parent
                                glyph: PlayerGlyphs.check
                                size: 14
                                color: "white"
                            }
                        }
                        Rectangle {
                            visible: row.playing
                            width: 24
                            height: 24
                            radius: 12
                            color: "white"
                            Accessible.name: AppLocalizations.watchingNow
                            OmbrixIcon {
                                anchors.centerIn: parent
                                glyph: PlayerGlyphs.play
                                size: 12
                                color: "black"
                            }
                        }
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: 12
                        color: "transparent"
                        border.width: 2
                        border.color: row.activeFocus || pointer.pressed ? "white"
                                      : pointer.containsMouse ? "#80FFFFFF" : "#26FFFFFF"
                    }
                    MouseArea {
                        id: pointer
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: browser.model.choose(row.index)
                    }
                }
            }
        }
    }
}
