pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Kit

// The shared kit at a glance, for the screenshots: buttons, controls,
// progress, the loading, empty and error states, a toast and a reorderable
// list; the dialog, the sheet and the action menu open over it on demand
// (`dialog.open()` …). Inside the kit's scope, like the application content.
ComponentKitScope {
    id: gallery
    property alias dialog: dialog
    property alias sheet: sheet
    property alias menu: menu
    property alias frosted: frosted
    readonly property bool wide: width >= 900

    Rectangle {
        anchors.fill: parent
        color: Theme.scaffoldBackground
    }

    component Section: Column {
        property string heading
        spacing: 10
        Text {
            text: parent.heading
            textFormat: Text.PlainText
            font: Theme.labelLarge.font
            color: Theme.mutedText
        }
    }

    Flickable {
        anchors.fill: parent
        contentHeight: columns.height + 48
        clip: true

        Grid {
            id: columns
            x: 24
            y: 24
            columns: gallery.wide ? 3 : 1
            columnSpacing: 32
            rowSpacing: 24
            readonly property real cell: gallery.wide ? (gallery.width - 48 - 64) / 3 : gallery.width - 48

            Section {
                width: columns.cell
                heading: "Buttons"
                Flow {
                    width: parent.width
                    spacing: 8
                    OmbrixFilledButton { text: AppLocalizations.play; glyph: Symbols.glyph(Symbols.Play) }
                    OmbrixOutlinedButton { text: AppLocalizations.addToList; glyph: Glyphs.plus }
                    OmbrixTextButton { text: AppLocalizations.cancel }
                    OmbrixIconButton { glyph: Glyphs.ellipsis; label: AppLocalizations.share }
                    OmbrixFilledButton { text: AppLocalizations.confirm; enabled: false }
                    OmbrixFilledButton { text: AppLocalizations.loading; busy: true }
                }
                Flow {
                    width: parent.width
                    spacing: 8
                    OmbrixChoicePill { text: "4K"; selected: true; showCheckmark: true }
                    OmbrixChoicePill { text: "HD" }
                    OmbrixChoicePill { text: "SD" }
                }
            }

            Section {
                width: columns.cell
                heading: "Controls"
                Row {
                    spacing: 16
                    OmbrixSwitch { checked: true }
                    OmbrixSwitch { checked: false }
                    OmbrixSwitch { checked: true; enabled: false }
                    MorphVisibilityIcon { anchors.verticalCenter: parent.verticalCenter; hidden: true }
                    OmbrixExpansionChevron { anchors.verticalCenter: parent.verticalCenter; expanded: true }
                    OmbrixHeartIcon { anchors.verticalCenter: parent.verticalCenter; filled: true; color: Theme.primary }
                    OmbrixHeartIcon { anchors.verticalCenter: parent.verticalCenter; color: Theme.onSurface }
                }
                OmbrixSwitchListTile {
                    width: parent.width
                    title: AppLocalizations.continueWatching
                    subtitle: AppLocalizations.favorites
                    checked: true
                }
                OmbrixSlider {
                    width: parent.width
                    value: 0.9
                    minimum: 0.5
                    maximum: 1.3
                    divisions: 16
                    label: "90%"
                }
                Row {
                    spacing: 14
                    Repeater {
                        model: [Symbols.Home, Symbols.Movies, Symbols.Series, Symbols.Live, Symbols.Lists,
                                Symbols.Search, Symbols.Calendar, Symbols.Settings]
                        OmbrixSymbolIcon {
                            required property int modelData
                            symbol: modelData
                            color: Theme.onSurface
                        }
                    }
                }
            }

            Section {
                width: columns.cell
                heading: "Tabs and progress"
                OmbrixPageTabs {
                    width: parent.width
                    height: 90
                    labels: [AppLocalizations.movies, AppLocalizations.series, AppLocalizations.live]
                    Text { text: AppLocalizations.movies; color: Theme.mutedText; font: Theme.bodyMedium.font }
                    Text { text: AppLocalizations.series; color: Theme.mutedText; font: Theme.bodyMedium.font }
                    Text { text: AppLocalizations.live; color: Theme.mutedText; font: Theme.bodyMedium.font }
                }
                Row {
                    spacing: 20
                    OmbrixCircularProgress {}
                    OmbrixCircularProgress { determinate: true; value: 0.65 }
                }
                OmbrixLinearProgress { width: parent.width; determinate: true; value: 0.4 }
                OmbrixLinearProgress { width: parent.width }
            }

            Section {
                width: columns.cell
                heading: "Loading"
                LoadingState {
                    width: parent.width
                    compact: true
                    title: AppLocalizations.loading
                    subtitle: AppLocalizations.pairingGenerating
                }
            }

            Section {
                width: columns.cell
                heading: "Empty"
                EmptyState {
                    width: parent.width
                    height: 300
                    title: AppLocalizations.noSourceYet
                    message: AppLocalizations.noSourceYetSubtitle
                    actionLabel: AppLocalizations.profileWizardSourceNew
                    hasAction: true
                }
            }

            Section {
                width: columns.cell
                heading: "Error, toast and reordering"
                ErrorState {
                    width: parent.width
                    height: 220
                    type: ErrorStateModel.Network
                    glyph: Glyphs.wifiOff
                    hasRetry: true
                    countdown: 5
                    hasLogOut: true
                }
                OmbrixToast {
                    width: parent.width
                    text: AppLocalizations.removedFromFavorites
                    glyph: Glyphs.check
                    action: AppLocalizations.undo
                }
                OmbrixReorderableListView {
                    width: parent.width
                    height: 3 * 48
                    interactive: false
                    model: [AppLocalizations.home, AppLocalizations.movies, AppLocalizations.series]
                    delegate: OmbrixReorderableItem {
                        id: entry
                        required property string modelData
                        Text {
                            height: 48
                            verticalAlignment: Text.AlignVCenter
                            leftPadding: 12
                            text: entry.modelData
                            textFormat: Text.PlainText
                            font: Theme.bodyLarge.font
                            color: Theme.text
                        }
                    }
                }
            }
        }
    }

    OmbrixAlertDialog {
        id: dialog
        title: AppLocalizations.deleteList
        text: AppLocalizations.deleteListConfirm("Weekend")
        actions: [
            OmbrixTextButton { text: AppLocalizations.cancel; onClicked: dialog.reject() },
            OmbrixFilledButton { text: AppLocalizations.delete_; onClicked: dialog.accept() }
        ]
    }

    OmbrixBottomSheet {
        id: sheet
        useKit: true
        showDragHandle: true
        Column {
            padding: 24
            spacing: 16
            Text {
                text: AppLocalizations.customizeMenu
                textFormat: Text.PlainText
                font: Theme.headlineMedium.font
                color: Theme.text
            }
            OmbrixSwitchListTile {
                width: sheet.width - 48
                title: AppLocalizations.continueWatching
                checked: true
            }
            OmbrixSwitchListTile {
                width: sheet.width - 48
                title: AppLocalizations.favorites
            }
            OmbrixFilledButton { text: AppLocalizations.confirm }
        }
    }

    OmbrixBottomSheet {
        id: frosted
        showDragHandle: true
        Column {
            padding: 24
            spacing: 12
            Text {
                text: AppLocalizations.subtitles
                textFormat: Text.PlainText
                font: Theme.headlineMedium.font
                color: Theme.text
            }
            Flow {
                width: frosted.width - 48
                spacing: 8
                OmbrixChoicePill { text: "English"; selected: true; showCheckmark: true }
                OmbrixChoicePill { text: "Deutsch" }
                OmbrixChoicePill { text: "Français" }
            }
        }
    }

    OmbrixActionMenu {
        id: menu
        OmbrixActionHeader {
            width: parent.width
            title: "Night Train to Lisbon"
            metaLine: "2013 · " + AppLocalizations.movies
            rating: 7
            trailing: OmbrixIconButton { glyph: Glyphs.x; label: AppLocalizations.cancel }
        }
        OmbrixActionGroup {
            OmbrixActionRow { title: AppLocalizations.play; glyph: Symbols.glyph(Symbols.Play) }
            OmbrixActionRow { title: AppLocalizations.addToList; glyph: Glyphs.plus; showChevron: true }
            OmbrixActionRow { title: AppLocalizations.markAsWatched; glyph: Glyphs.check; loading: true }
        }
        OmbrixActionGroup {
            OmbrixActionRow { title: "4K"; subtitle: "HEVC · 18 Mb/s"; glyph: Glyphs.check; selected: true; showCheckWhenSelected: true }
            OmbrixActionRow { title: "HD"; glyph: Glyphs.check; showCheckWhenSelected: true }
            OmbrixActionRow { title: AppLocalizations.audio; subtitle: AppLocalizations.subtitles; glyph: Glyphs.info; interactive: false }
        }
    }
}
