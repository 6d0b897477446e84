pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Details

// The title page's action area: the primary play control, then the
// favourite, add-to-list and more-actions buttons. On TV they stand in one
// row and the play control takes the focus when the page opens; on phones
// and the desktop the play control spans the width above a row of the
// others aligned to the end.
Column {
    id: root
    required property ChannelDetailScreenModel model
    // The favourite, list and more-actions controls' model.
    required property DetailActionsModel actions
    readonly property bool tv: root.model.tv
    readonly property int control: root.model.playControl
    readonly property bool inert: root.control === ChannelDetailView.PlayControl.loadingAddons
    readonly property bool disabledPlay: root.control === ChannelDetailView.PlayControl.noVersion
                                         || root.control === ChannelDetailView.PlayControl.seriesFailed
    readonly property bool hasPlay: root.control === ChannelDetailView.PlayControl.playResume
                                    || root.control === ChannelDetailView.PlayControl.seriesEpisode
                                    || root.control === ChannelDetailView.PlayControl.m3uEpisode
    // The favourite and list controls show beside a disabled play control;
    // the loading one stands alone off TV.
    readonly property bool showsSecondary: !root.inert || root.tv
    signal tvFocused()
    spacing: 16

    // The control the focus returns to on TV: the play control, else the
    // favourite; null when neither can take it.
    function heroFocusTarget(): Item {
        if (playButton.visible && playButton.enabled)
            return playButton
        const favorite = root.favoriteControl
        return favorite && favorite.visible ? favorite : null
    }
    property Item favoriteControl: null
    // The more-actions control, where the focus returns when its sheet closes.
    readonly property Item moreControl: more

    Flow {
        id: row
        width: root.width
        spacing: root.model.controlGap
        layoutDirection: Qt.LeftToRight

        // "Loading..." while the add-ons load, doing nothing.
        Rectangle {
            objectName: "detailLoadingButton"
            visible: root.inert
            width: root.tv ? Math.min(320, loadingRow.implicitWidth + 40) : row.width
            height: 54
            radius: 12
            color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.15)
            Row {
                id: loadingRow
                anchors.centerIn: parent
                spacing: 10
                OmbrixCircularProgress { anchors.verticalCenter: parent.verticalCenter; width: 16; height: 16 }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: AppLocalizations.loading
                    textFormat: Text.PlainText
                    font.pixelSize: 15.5 * Theme.textScale
                    font.weight: Font.DemiBold
                    color: Theme.primary
                }
            }
        }
        // The same look without an action ("No version available",
        // "Failed to load episodes"), not greyed out.
        Rectangle {
            objectName: "detailDisabledPlay"
            visible: root.disabledPlay
            width: root.tv ? Math.min(320, disabledRow.implicitWidth + 40) : row.width
            height: 54
            radius: 12
            color: Theme.surfaceContainerHigh
            Row {
                id: disabledRow
                anchors.centerIn: parent
                spacing: 8
                OmbrixIcon { anchors.verticalCenter: parent.verticalCenter; glyph: Glyphs.play; size: 24 * 0.6; color: Theme.mutedText }
                Text {
                    objectName: "detailDisabledPlayLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.model.playLabel
                    textFormat: Text.PlainText
                    font.pixelSize: 15.5 * Theme.textScale
                    font.weight: Font.DemiBold
                    color: Theme.mutedText
                }
            }
        }
        // An Xtream series while its seasons load.
        Item {
            visible: root.control === ChannelDetailView.PlayControl.seriesLoading
            width: root.tv ? 120 : row.width
            height: 48
            OmbrixCircularProgress { anchors.centerIn: parent; width: 24; height: 24 }
        }
        OmbrixFilledButton {
            id: playButton
            objectName: "detailPlayButton"
            visible: root.hasPlay
            enabled: root.model.playEnabled
            focus: root.tv && root.hasPlay
            width: root.tv ? Math.min(320, implicitWidth) : row.width
            minimumHeight: 54
            glyph: Glyphs.play
            text: root.model.playLabel
            font.pixelSize: 15.5 * Theme.textScale
            font.weight: Font.DemiBold
            font.letterSpacing: 0.2
            onClicked: root.model.play()
            Keys.onSelectPressed: root.model.play()
            onActiveFocusChanged: if (activeFocus && root.tv) root.tvFocused()
            Rectangle {
                anchors.fill: parent
                radius: 12
                color: "transparent"
                border.color: Theme.primary
                border.width: root.tv ? 3 : 2
                visible: playButton.activeFocus
            }
        }
    }

    // Off TV: the others in a row aligned to the end.
    Item {
        id: endSlot
        visible: !root.tv && root.showsSecondary
        width: root.width
        height: visible ? root.model.controlSize : 0
    }

    // The favourite, list, versions and more-actions controls: on TV they
    // follow the play control in its row, else they stand at the end of
    // the row below.
    Row {
        parent: root.tv ? row : endSlot
        x: root.tv ? 0 : endSlot.width - width
        visible: root.showsSecondary
        spacing: root.model.controlGap
        AnimatedOutlinedActionButton {
            id: favorite
            objectName: "detailFavoriteButton"
            size: root.model.controlSize
            tooltip: root.actions.favoriteTooltip
            heart: true
            filled: root.actions.favorite
            onActivated: root.actions.toggleFavorite()
            onTvFocused: root.tvFocused()
            Component.onCompleted: if (root.tv) root.favoriteControl = favorite
        }
        AnimatedOutlinedActionButton {
            objectName: "detailListButton"
            size: root.model.controlSize
            glyph: Glyphs.plus
            tooltip: AppLocalizations.addToList
            onActivated: root.actions.openAddToList()
            onTvFocused: root.tvFocused()
        }
        VersionSelector {
            objectName: "detailVersionSelector"
            versions: root.model.versions
            size: root.model.controlSize
            visible: (root.model.versions?.takesSpace ?? false) && !root.inert
        }
        AnimatedOutlinedActionButton {
            id: more
            objectName: "detailMoreButton"
            visible: !root.disabledPlay && !root.inert
            size: root.model.controlSize
            glyph: Glyphs.ellipsis
            tooltip: AppLocalizations.moreActions
            onActivated: root.actions.openMoreActions()
            onTvFocused: root.tvFocused()
        }
    }
}
