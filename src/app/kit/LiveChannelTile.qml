import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// One live channel of a list: its logo or the current programme's picture
// (the logo as a badge), title, programme line (a placeholder bar while the
// source's guide refreshes), quality pill and progress. `tiles` decides what
// a key, a tap or a secondary click does; the layout is the list's.
//
// Lists make many of these at once, so a tile stays lean: its pictures and
// the parts only some layouts or channels show are made when needed; its
// one animation is the focus ring's colour.
FocusScope {
    id: tile
    required property LiveChannelTilesModel tiles
    required property int index
    required property string title
    required property string programmeLine
    required property string qualityPill
    required property string startTime
    required property string endTime
    required property bool hasCurrentProgramme
    required property real progress
    required property bool guideLoading
    required property string accessibleLabel
    required property string logoUrl
    required property string programmeImageUrl
    property bool largeMedia: false
    // The programme card of a phone grid: a strip of artwork, then the
    // channel, the programme over two lines and its times.
    readonly property bool compactProgramme: tile.tiles.layout === LiveChannelTilesModel.ProgrammeCompact
    readonly property bool compact: tile.compactProgramme
                                    || tile.tiles.layout === LiveChannelTilesModel.Compact
    readonly property bool programmeLayout: tile.compactProgramme
                                            || tile.tiles.layout === LiveChannelTilesModel.Programme
    readonly property real mediaSize: tile.largeMedia ? 72 : 58

    implicitWidth: tile.compact ? 220 : 420
    implicitHeight: tile.compact ? 190 : Math.max(tile.mediaSize + 24, 84)
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: tile.accessibleLabel

    Keys.onPressed: (event) => {
        if (tile.tiles.keyPressed(tile.index, event.key, event.modifiers, event.isAutoRepeat))
            event.accepted = true
    }
    Keys.onReleased: (event) => {
        if (tile.tiles.keyReleased(tile.index, event.key, event.isAutoRepeat))
            event.accepted = true
    }
    onActiveFocusChanged: {
        if (!tile.activeFocus) {
            tile.tiles.focusLost(tile.index)
            return
        }
        tile.tiles.focusGained(tile.index)
        FocusToolkit.centerFocusedElement(tile)
    }

    Rectangle {
        id: surface
        anchors.fill: parent
        anchors.margins: 4
        radius: tile.programmeLayout ? 12 : tile.compact ? 16 : 22
        color: Theme.card
        border.width: tile.activeFocus ? 2 : 1
        border.color: tile.activeFocus ? Theme.primary : Theme.fieldBorderColor
        // The focus ring's colour eases in, at once under reduced motion.
        Behavior on border.color {
            enabled: !KitStyle.reducedMotion
            ColorAnimation { duration: 120; easing.type: Easing.OutCubic }
        }
    }

    // The artwork: the programme's picture over the logo, or the logo alone.
    Rectangle {
        id: art
        x: surface.x + (tile.compact ? 0 : 12)
        y: surface.y + (tile.compact ? 0 : (surface.height - height) / 2)
        width: tile.compact ? surface.width : tile.mediaSize
        height: tile.compactProgramme ? (tile.largeMedia ? 96 : 52)
                : tile.compact ? surface.height * 0.5 : tile.mediaSize
        radius: tile.compact ? surface.radius : 12
        color: Theme.card
        clip: true
        // The pictures are made only for a URL.
        readonly property bool logoShown: logo.item !== null && (logo.item as Image).status === Image.Ready
        readonly property bool programmeShown: programmeArt.item !== null
                                               && (programmeArt.item as Image).status === Image.Ready
        OmbrixIcon {
            anchors.centerIn: parent
            visible: !art.logoShown && !art.programmeShown
            glyph: Glyphs.tv
            size: 28
            opacity: 0.24
        }
        Loader {
            id: logo
            anchors.fill: parent
            anchors.margins: 6
            active: tile.logoUrl.length > 0
            visible: !art.programmeShown
            sourceComponent: Image {
                source: NetworkImages.source(tile.logoUrl)
                sourceSize.width: tile.compact ? 240 : 116
                fillMode: Image.PreserveAspectFit
                asynchronous: true
            }
        }
        Loader {
            id: programmeArt
            anchors.fill: parent
            active: tile.programmeImageUrl.length > 0
            sourceComponent: Image {
                source: NetworkImages.source(tile.programmeImageUrl)
                sourceSize.width: tile.compact ? 480 : 216
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
            }
        }
    }

    Column {
        id: texts
        anchors.left: tile.compact ? surface.left : art.right
        anchors.right: tile.compact ? surface.right : play.left
        anchors.top: tile.compact ? art.bottom : undefined
        anchors.verticalCenter: tile.compact ? undefined : surface.verticalCenter
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: 8
        spacing: 4
        Row {
            width: parent.width
            spacing: 8
            // As wide as the row where no badge follows it (one text layout
            // less); leading-aligned either way.
            Text {
                objectName: "liveTileTitle"
                width: liveBadge.active ? Math.min(implicitWidth, parent.width - liveBadge.width - 8)
                                        : parent.width
                horizontalAlignment: Text.AlignLeft
                text: tile.title
                textFormat: Text.PlainText
                color: Theme.onSurface
                font.pixelSize: tile.compactProgramme ? 12 : 15
                font.weight: Font.DemiBold
                maximumLineCount: tile.compact ? 1 : 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
            }
            Loader {
                id: liveBadge
                active: !tile.compact && !tile.programmeLayout
                visible: liveBadge.active
                sourceComponent: Rectangle {
                    width: liveText.implicitWidth + 10
                    height: liveText.implicitHeight + 4
                    radius: 6
                    color: Theme.error
                    Text {
                        id: liveText
                        anchors.centerIn: parent
                        text: AppLocalizations.live.toUpperCase()
                        textFormat: Text.PlainText
                        color: Theme.onError
                        font.pixelSize: 10
                        font.weight: Font.Bold
                    }
                }
            }
        }
        // Empty while the guide refreshes, where it keeps its line's height
        // for the placeholder bar.
        Text {
            id: programme
            objectName: "liveTileProgramme"
            width: parent.width
            text: tile.guideLoading ? "" : tile.programmeLine
            textFormat: Text.PlainText
            color: tile.compactProgramme ? Theme.onSurface : Theme.onSurfaceVariant
            font.pixelSize: tile.compactProgramme ? 15 : 13
            font.weight: tile.compactProgramme ? Font.DemiBold : Font.Normal
            maximumLineCount: tile.compactProgramme ? 2 : 1
            wrapMode: tile.compactProgramme ? Text.Wrap : Text.NoWrap
            elide: Text.ElideRight
            Rectangle {
                objectName: "liveTilePlaceholder"
                visible: tile.guideLoading
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width * 0.6
                height: 10
                radius: 5
                color: Theme.fieldBorderColor
            }
        }
        Row {
            width: parent.width
            spacing: 8
            Loader {
                active: !tile.compact && tile.qualityPill.length > 0
                visible: active
                sourceComponent: Rectangle {
                    objectName: "liveTileQuality"
                    width: pill.implicitWidth + 12
                    height: pill.implicitHeight + 4
                    radius: height / 2
                    color: Theme.secondaryContainer
                    Text {
                        id: pill
                        anchors.centerIn: parent
                        text: tile.qualityPill
                        textFormat: Text.PlainText
                        color: Theme.onSecondaryContainer
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                    }
                }
            }
            Text {
                objectName: "liveTileStart"
                visible: tile.compact && tile.hasCurrentProgramme
                text: tile.startTime
                textFormat: Text.PlainText
                color: Theme.onSurfaceVariant
                font.pixelSize: tile.compactProgramme ? 10 : 11
            }
            OmbrixLinearProgress {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - (tile.compact && tile.hasCurrentProgramme ? 90 : 0)
                       - (!tile.compact && tile.qualityPill.length > 0 ? 80 : 0)
                height: tile.programmeLayout ? 3 : 4
                determinate: true
                animate: false
                value: tile.progress
            }
            Text {
                objectName: "liveTileEnd"
                visible: tile.compact && tile.hasCurrentProgramme
                text: tile.endTime
                textFormat: Text.PlainText
                color: Theme.onSurfaceVariant
                font.pixelSize: tile.compactProgramme ? 10 : 11
            }
        }
    }

    OmbrixIcon {
        id: play
        visible: !tile.compact
        anchors.right: surface.right
        anchors.rightMargin: 12
        anchors.verticalCenter: surface.verticalCenter
        width: 20
        glyph: Glyphs.play
        size: 20
        color: tile.activeFocus ? Theme.primary : Theme.onSurfaceVariant
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: (mouse) => {
            if (mouse.button === Qt.RightButton)
                tile.tiles.secondaryClicked(tile.index)
            else
                tile.tiles.tapped(tile.index)
        }
    }
}
