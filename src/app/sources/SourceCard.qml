pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Sources
import Ombrix.Sync

// One source on the sources page: its status dot, name, badges and type
// line, the sync progress or the last sync and the expandable source info,
// the information button (the source's information sheet), the menu of its
// actions (the button, or Enter on the card), and the
// server-side progress or sync error under it. A source that may be removed
// can be dragged towards the start; past a third of its width it asks
// `swipeRemoved` (the card springs back until the page drops it).
// `card` is a map of SourcesPageModel.cardOf.
FocusScope {
    id: root
    // A map (the card's many fields), so a var.
    required property var card
    // The menu's items: a list of sourceCardAction values.
    required property var actions
    signal actionChosen(string action)
    signal infoToggled()
    // The information button: the source's information sheet.
    signal infoRequested()
    signal swipeRemoved()
    signal retryRequested()
    readonly property bool menuOpen: menu.visible

    implicitHeight: column.implicitHeight
    activeFocusOnTab: false
    // The swipe runs towards the start: leftwards, rightwards when mirrored.
    readonly property int swipeSign: LayoutMirroring.enabled ? 1 : -1

    function openMenu() { menu.open() }

    Column {
        id: column
        width: root.width
        spacing: 0

        Item {
            width: parent.width
            height: tile.height
            clip: true
            // The strip behind a card being swiped away.
            Rectangle {
                anchors.fill: parent
                radius: Theme.radiusLarge
                color: Theme.error
                visible: tile.x * root.swipeSign > 0
                OmbrixIcon {
                    anchors.right: parent.right
                    anchors.rightMargin: 24
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: Glyphs.trash2
                    color: "white"
                }
            }
            Rectangle {
                id: tile
                objectName: "sourceCard-" + root.card.id
                width: parent.width
                height: body.implicitHeight + 32
                radius: Theme.radiusLarge
                color: Theme.card
                border.width: 1
                border.color: root.activeFocus ? KitStyle.focusRing : Theme.hairline
                Behavior on x { enabled: !drag.active; NumberAnimation { duration: 180 } }

                DragHandler {
                    id: drag
                    enabled: root.card.swipeable
                    target: tile
                    xAxis.enabled: true
                    xAxis.maximum: root.swipeSign > 0 ? tile.width : 0
                    xAxis.minimum: root.swipeSign > 0 ? 0 : -tile.width
                    yAxis.enabled: false
                    onActiveChanged: {
                        if (active) return
                        if (tile.x * root.swipeSign > tile.width / 3) root.swipeRemoved()
                        tile.x = 0
                    }
                }

                ColumnLayout {
                    id: body
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 8

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12
                        Rectangle {
                            objectName: "sourceStatusDot"
                            width: 8
                            height: 8
                            radius: 4
                            color: root.card.active ? Theme.success : Theme.faintText
                            Layout.alignment: Qt.AlignTop
                            Layout.topMargin: 8
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            RowLayout {
                                Layout.fillWidth: true
                                spacing: 8
                                Text {
                                    objectName: "sourceName"
                                    Layout.fillWidth: true
                                    // Set, so that it mirrors: a Latin name still
                                    // reads from the start of the card in Arabic.
                                    horizontalAlignment: Text.AlignLeft
                                    text: root.card.name
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    font.pixelSize: 18 * Theme.textScale
                                    font.weight: Font.DemiBold
                                    color: Theme.text
                                }
                                Rectangle {
                                    visible: root.card.readOnly
                                    width: 24
                                    height: 24
                                    radius: 6
                                    color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.15)
                                    OmbrixIcon {
                                        anchors.centerIn: parent
                                        glyph: Glyphs.lockKeyhole
                                        size: 14
                                        color: Theme.primary
                                    }
                                }
                            }
                            Text {
                                visible: root.card.shared
                                text: AppLocalizations.sharedSourceLabel
                                textFormat: Text.PlainText
                                font: Theme.labelMedium.font
                                color: Theme.primary
                            }
                            Text {
                                visible: root.card.shared
                                text: root.card.shareUntil
                                textFormat: Text.PlainText
                                font: Theme.bodySmall.font
                                color: Theme.mutedText
                            }
                            Text {
                                objectName: "sourceTypeLine"
                                text: root.card.typeLine
                                textFormat: Text.PlainText
                                font.pixelSize: 13 * Theme.textScale
                                font.letterSpacing: 0.5
                                color: Theme.mutedText
                            }
                        }
                        OmbrixCircularProgress {
                            objectName: "sourceSyncSpinner"
                            visible: root.card.syncing
                            implicitWidth: 20
                            implicitHeight: 20
                            strokeWidth: 2
                        }
                        OmbrixIconButton {
                            objectName: "sourceInfoButton"
                            glyph: Glyphs.info
                            label: AppLocalizations.sourceInfo
                            onClicked: root.infoRequested()
                        }
                        OmbrixIconButton {
                            objectName: "sourceMenuButton"
                            visible: !root.card.syncing
                            focus: true
                            glyph: Glyphs.ellipsis
                            label: AppLocalizations.moreActions
                            onClicked: menu.open()
                        }
                    }

                    // The live progress of a sync started on the page.
                    ColumnLayout {
                        Layout.fillWidth: true
                        visible: root.card.syncing && (root.card.phaseLabel || "").length > 0
                        spacing: 6
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 8
                            OmbrixCircularProgress { implicitWidth: 12; implicitHeight: 12; strokeWidth: 2 }
                            Text {
                                objectName: "sourcePhaseLabel"
                                Layout.fillWidth: true
                                horizontalAlignment: Text.AlignLeft
                                text: root.card.phaseLabel || ""
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font.pixelSize: 12 * Theme.textScale
                                color: Theme.primary
                            }
                        }
                        OmbrixLinearProgress {
                            Layout.fillWidth: true
                            height: 4
                            minimumHeight: 4
                            determinate: root.card.progressDeterminate === true
                            value: root.card.progressValue || 0
                            backgroundColor: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.12)
                        }
                        Text {
                            objectName: "sourceSyncCounts"
                            visible: (root.card.countsText || "").length > 0
                            text: root.card.countsText || ""
                            textFormat: Text.PlainText
                            font.pixelSize: 10 * Theme.textScale
                            color: Theme.mutedText
                        }
                    }

                    ColumnLayout {
                        Layout.fillWidth: true
                        visible: !(root.card.syncing && (root.card.phaseLabel || "").length > 0)
                        spacing: 4
                        Text {
                            objectName: "sourceSyncedText"
                            text: root.card.syncedText
                            textFormat: Text.PlainText
                            font: Theme.bodySmall.font
                            color: Theme.mutedText
                        }
                        Rectangle { Layout.fillWidth: true; height: 1; color: Theme.hairline }
                        SettingsNavRow {
                            objectName: "sourceInfoRow"
                            Layout.fillWidth: true
                            title: AppLocalizations.sourceInfo
                            trailing: OmbrixExpansionChevron { expanded: root.card.expanded }
                            onTapped: root.infoToggled()
                        }
                        SourceInfoPanel {
                            objectName: "sourceInfoPanel"
                            Layout.fillWidth: true
                            visible: root.card.expanded
                            card: root.card
                        }
                    }
                }
            }
        }

        // A sync running on the service.
        SyncProgressView {
            width: parent.width
            visible: root.card.serverSyncing
            phase: root.card.serverPhase
            current: root.card.serverCurrent
            total: root.card.serverTotal
        }
        // The last sync failed on the service.
        Rectangle {
            objectName: "sourceSyncErrorBanner"
            visible: root.card.errorBanner
            x: 16
            width: parent.width - 32
            height: visible ? banner.implicitHeight + 24 : 0
            radius: 8
            color: Qt.rgba(Theme.errorContainer.r, Theme.errorContainer.g, Theme.errorContainer.b, 0.4)
            border.color: Qt.rgba(Theme.error.r, Theme.error.g, Theme.error.b, 0.4)
            RowLayout {
                id: banner
                x: 12
                y: 12
                width: parent.width - 24
                spacing: 12
                OmbrixIcon { glyph: Glyphs.circleAlert; size: 18; color: Theme.error }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Text {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignLeft
                        text: root.card.errorTitle || ""
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: 13 * Theme.textScale
                        font.weight: Font.DemiBold
                        color: Theme.onErrorContainer
                    }
                    Text {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignLeft
                        text: root.card.errorHint || ""
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Theme.bodySmall.font
                        color: Theme.onErrorContainer
                    }
                }
                OmbrixTextButton {
                    text: AppLocalizations.retry
                    onClicked: root.retryRequested()
                }
            }
        }
    }

    OmbrixActionMenu {
        id: menu
        objectName: "sourceCardMenu"
        // The focus goes back to the card.
        onClosed: root.forceActiveFocus(Qt.PopupFocusReason)
        OmbrixActionHeader { title: root.card.name }
        OmbrixActionGroup {
            Repeater {
                model: root.actions
                delegate: OmbrixActionRow {
                    required property sourceCardAction modelData
                    objectName: "sourceAction-" + modelData.value
                    title: modelData.label
                    interactive: modelData.enabled
                    destructive: modelData.destructive
                    onActivated: {
                        menu.close()
                        root.actionChosen(modelData.value)
                    }
                }
            }
        }
    }
}
