pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// One list card of the lists screen: the cover (or the placeholder with the
// list's glyph) under a dark gradient, the glyph and name, the item count,
// and for a read-only list the "From Trakt" and "Read-only" badges. A
// glow and a border show focus.
TvFocusable {
    id: card
    required property string name
    required property string glyph
    required property string countText
    required property string coverUrl
    required property bool readOnly
    property string lockGlyph
    signal opened()
    signal pressedLong()

    defaultDecoration: false
    borderRadius: 12
    onSelect: card.opened()
    onLongPress: card.pressedLong()
    Accessible.role: Accessible.Button
    Accessible.name: card.name

    Rectangle {
        id: glow
        anchors.fill: parent
        anchors.margins: -1
        radius: 13
        color: "transparent"
        border.width: card.focused ? 6 : 0
        border.color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.3)
        Behavior on border.width { NumberAnimation { duration: 200 } }
    }

    Rectangle {
        id: clip
        anchors.fill: parent
        radius: 12
        clip: true
        color: Theme.surfaceContainerHighest

        OmbrixIcon {
            anchors.centerIn: parent
            visible: cover.status !== Image.Ready
            glyph: card.glyph
            size: 48
            color: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.2)
        }
        Image {
            id: cover
            anchors.fill: parent
            visible: card.coverUrl.length > 0
            source: card.coverUrl.length > 0 ? NetworkImages.source(card.coverUrl) : ""
            sourceSize.width: 360
            sourceSize.height: 480
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
        }
        Rectangle {
            anchors.fill: parent
            opacity: cover.status === Image.Ready ? 0.85 : 0.6
            gradient: Gradient {
                GradientStop { position: 0.35; color: "transparent" }
                GradientStop { position: 1.0; color: "black" }
            }
        }
        Column {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 12
            spacing: 4
            Row {
                width: parent.width
                spacing: 6
                OmbrixIcon {
                    id: icon
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: card.glyph
                    size: 16
                    color: Qt.rgba(1, 1, 1, 0.8)
                }
                Text {
                    objectName: "listCardName"
                    width: parent.width - icon.width - 6
                    text: card.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.family: Theme.titleSmall.font.family
                    font.pixelSize: Theme.titleSmall.font.pixelSize
                    font.weight: Font.Bold
                    color: "white"
                }
            }
            Text {
                width: parent.width
                text: card.countText
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Theme.bodySmall.font
                color: Qt.rgba(1, 1, 1, 0.7)
            }
            Flow {
                width: parent.width
                visible: card.readOnly
                spacing: 6
                topPadding: 2
                Rectangle {
                    objectName: "listTraktBadge"
                    width: trakt.implicitWidth + 12
                    height: trakt.implicitHeight + 4
                    radius: 4
                    color: Qt.rgba(Theme.danger.r, Theme.danger.g, Theme.danger.b, 0.15)
                    border.width: 0.5
                    border.color: Theme.danger
                    Text {
                        id: trakt
                        anchors.centerIn: parent
                        text: AppLocalizations.listFromTrakt
                        textFormat: Text.PlainText
                        font.pixelSize: 10 * Theme.textScale
                        font.weight: Font.DemiBold
                        color: Theme.danger
                    }
                }
                Rectangle {
                    objectName: "listReadOnlyBadge"
                    width: lockRow.implicitWidth + 12
                    height: lockRow.implicitHeight + 4
                    radius: 4
                    color: Qt.rgba(0, 0, 0, 0.45)
                    border.width: 0.5
                    border.color: Qt.rgba(1, 1, 1, 0.2)
                    Row {
                        id: lockRow
                        anchors.centerIn: parent
                        spacing: 3
                        OmbrixIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            glyph: card.lockGlyph
                            size: 10
                            color: "white"
                        }
                        Text {
                            text: AppLocalizations.listReadOnly
                            textFormat: Text.PlainText
                            font.pixelSize: 10 * Theme.textScale
                            font.weight: Font.DemiBold
                            color: "white"
                        }
                    }
                    HoverHandler { id: readOnlyHover }
                    OmbrixToolTip {
                        visible: readOnlyHover.hovered
                        text: AppLocalizations.listReadOnlyExplain
                    }
                }
            }
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: 12
        color: "transparent"
        visible: card.focused
        border.width: 2.5
        border.color: Theme.primary
    }
}
