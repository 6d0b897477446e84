pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Domain
import Ombrix.Kit

// The body of the audio and subtitle panel: the audio rows, the subtitle
// rows (first "Off"), the add-on subtitles, "Customize subtitles" and, for
// films and episodes, "Subtitle packs". Up and Down (and Tab) move through
// the rows and buttons; the chosen audio row takes the focus first (the
// chosen subtitle row without audio rows).
Flickable {
    id: body
    required property PlayerTracksPanel tracks
    required property PlayerInput input

    clip: true
    contentWidth: width
    contentHeight: column.implicitHeight
    boundsBehavior: Flickable.StopAtBounds
    focus: true

    // Keeps the focused item in view.
    function reveal(item: Item) {
        const y = item.mapToItem(column, 0, 0).y
        if (y < body.contentY)
            body.contentY = y
        else if (y + item.height > body.contentY + body.height)
            body.contentY = Math.min(y + item.height - body.height,
                                     Math.max(0, body.contentHeight - body.height))
    }

    Component.onCompleted: {
        const list = body.tracks.initialFocusList === PlayerTracksPanel.Audio ? audioRepeater : subtitleRepeater
        const item = list.itemAt(body.tracks.initialFocusRow)
        if (item)
            item.forceActiveFocus()
    }

    ColumnLayout {
        id: column
        width: body.width
        spacing: 2
        Keys.onUpPressed: (event) => { event.accepted = column.step(false) }
        Keys.onDownPressed: (event) => { event.accepted = column.step(true) }

        function holds(item: Item): bool {
            for (let p = item.parent; p; p = p.parent) {
                if (p === column)
                    return true
            }
            return false
        }

        // Up and Down walk the focus chain of the panel's rows and buttons.
        function step(forward: bool): bool {
            const current = body.Window.activeFocusItem
            if (!current)
                return false
            const next = current.nextItemInFocusChain(forward)
            if (!next || !column.holds(next))
                return true
            next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
            return true
        }

        Text {
            visible: body.tracks.audioRows.count > 0
            text: AppLocalizations.audio
            textFormat: Text.PlainText
            color: PlayerPanelPalette.secondaryText
            font.pixelSize: 13
            font.weight: Font.DemiBold
            Layout.topMargin: 4
            Layout.leftMargin: 12
        }
        Repeater {
            id: audioRepeater
            model: body.tracks.audioRows
            PlayerChoiceRow {
                id: audioRow
                required property int index
                required label
                required selected
                objectName: "audioTrackRow" + audioRow.index
                input: body.input
                Layout.fillWidth: true
                onActivated: body.tracks.chooseAudio(audioRow.index)
                onActiveFocusChanged: if (activeFocus) body.reveal(audioRow)
            }
        }
        Rectangle {
            visible: body.tracks.audioRows.count > 0
            Layout.fillWidth: true
            Layout.topMargin: 6
            Layout.bottomMargin: 6
            implicitHeight: 1
            color: "#1FFFFFFF"
        }
        Text {
            text: AppLocalizations.subtitles
            textFormat: Text.PlainText
            color: PlayerPanelPalette.secondaryText
            font.pixelSize: 13
            font.weight: Font.DemiBold
            Layout.leftMargin: 12
        }
        Repeater {
            id: subtitleRepeater
            model: body.tracks.subtitleRows
            PlayerChoiceRow {
                id: subtitleRow
                required property int index
                required label
                required selected
                objectName: "subtitleTrackRow" + subtitleRow.index
                input: body.input
                Layout.fillWidth: true
                onActivated: body.tracks.chooseSubtitle(subtitleRow.index)
                onActiveFocusChanged: if (activeFocus) body.reveal(subtitleRow)
            }
        }
        AddonSubtitleTracks {
            Layout.fillWidth: true
            tracksModel: body.tracks.addonSubtitles
        }
        OmbrixTextButton {
            id: customize
            objectName: "customizeSubtitlesButton"
            Layout.fillWidth: true
            glyph: PlayerGlyphs.palette
            text: AppLocalizations.customizeSubtitles
            onClicked: body.tracks.customizeSubtitles()
            onActiveFocusChanged: if (activeFocus) body.reveal(customize)
        }
        OmbrixTextButton {
            id: packs
            objectName: "subtitlePacksButton"
            visible: body.tracks.showSubtitlePacks
            Layout.fillWidth: true
            accent: true
            glyph: PlayerGlyphs.download
            text: AppLocalizations.subtitlePacksTitle
            onClicked: body.tracks.openSubtitlePacks()
            onActiveFocusChanged: if (activeFocus) body.reveal(packs)
        }
    }
}
