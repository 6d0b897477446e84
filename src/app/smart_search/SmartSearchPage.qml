pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.SmartSearch

// "AI search", a plain page over the search page: the header, then one
// scroll view of the intro and the composer, the notes, and the waiting
// stage, the message, the results grid or the suggestions; above it the
// one assistant, flown between its three places. Back closes it.
FocusScope {
    id: page
    objectName: "smartSearchPage"
    required property SmartSearchPageModel model
    // Another page covers this one.
    property bool covered: false
    readonly property smartPalette palette: page.model.palette
    readonly property real hpad: Responsive.horizontalPadding(page.width)
    signal closed()

    Binding { target: page.model; property: "dark"; value: Theme.dark }
    Binding { target: page.model; property: "covered"; value: page.covered }
    Binding { target: page.model; property: "reducedMotion"; value: KitStyle.reducedMotion }
    Binding { target: page.model; property: "rightToLeft"; value: page.LayoutMirroring.enabled }
    Binding { target: page.model; property: "bodyHeight"; value: body.height }
    Binding {
        target: page.model; property: "keyboardInset"
        value: Qt.inputMethod.visible ? Qt.inputMethod.keyboardRectangle.height : 0
    }
    Binding { target: page.model; property: "scrollOffset"; value: scroll.contentY }

    Keys.onEscapePressed: page.closed()
    Keys.onBackPressed: page.closed()
    Component.onCompleted: {
        page.model.attachWindow(page.shownWindow)
        if (!page.model.tv) Qt.callLater(() => composer.focusField())
    }

    readonly property QtObject shownWindow: page.Window.window
    onShownWindowChanged: page.model.attachWindow(page.shownWindow)
    Connections {
        target: page.model
        function onFocusRequested(target: int) {
            Qt.callLater(() => {
                if (page.covered) return
                if (target === SmartSearchView.Focus.action) composer.focusAction()
                else if (target === SmartSearchView.Focus.firstResult && grid.count > 0) grid.focusFirst()
                else composer.focusField()
            })
        }
        function onUnfocusRequested() { page.forceActiveFocus() }
        function onScrollToTopRequested() { scroll.contentY = 0 }
    }

    SmartSearchBackdrop {
        anchors.fill: parent
        dark: page.model.dark
    }

    Item {
        id: header
        width: parent.width
        height: 56
        Row {
            anchors.fill: parent
            anchors.leftMargin: Math.max(0, page.hpad - 8)
            anchors.rightMargin: Math.max(0, page.hpad - 8)
            spacing: 8
            SmartFocus {
                id: backFocus
                width: 48; height: 48
                anchors.verticalCenter: parent.verticalCenter
                dark: page.model.dark
                radius: 28
                onActivated: page.closed()
                OmbrixIconButton {
                    objectName: "smartSearchBack"
                    anchors.fill: parent
                    focusPolicy: backFocus.tv ? Qt.NoFocus : Qt.StrongFocus
                    glyph: Glyphs.arrowLeft
                    glyphMirrored: true
                    foreground: page.palette.foreground
                    label: AppLocalizations.goBack
                    onClicked: page.closed()
                }
            }
            Text {
                width: parent.width - 56
                anchors.verticalCenter: parent.verticalCenter
                text: AppLocalizations.smartSearchTitle
                textFormat: Text.PlainText
                font: Theme.titleMedium.font
                color: page.palette.foreground
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
            }
        }
    }

    Item {
        id: body
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        width: parent.width

        Flickable {
            id: scroll
            objectName: "smartSearchScroll"
            anchors.fill: parent
            contentHeight: content.height
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            onMovementStarted: if (Qt.inputMethod.visible) Qt.inputMethod.hide()

            Column {
                id: content
                width: scroll.width

                // The head block: the intro (until the first submit), the composer.
                Item {
                    width: parent.width
                    height: head.height + head.y
                    Column {
                        id: head
                        y: page.model.showIntro ? page.model.introTop : 16
                        width: Math.min(720, parent.width - 2 * page.hpad)
                        x: (parent.width - width) / 2
                        SmartSearchIntro {
                            id: intro
                            visible: page.model.showIntro
                            width: parent.width
                            model: page.model
                        }
                        SmartSearchComposer {
                            id: composer
                            width: parent.width
                            model: page.model
                        }
                    }
                }
                Text {
                    objectName: "smartSearchNotice"
                    visible: text.length > 0
                    width: Math.min(720, parent.width - 2 * page.hpad)
                    x: (parent.width - width) / 2
                    topPadding: 20
                    text: page.model.notice
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    font: Theme.bodySmall.font
                    lineHeight: 1.6
                    color: page.palette.muted
                }
                // The waiting stage or the message.
                Item {
                    id: status
                    readonly property bool shown: page.model.busy || page.model.message.length > 0
                    visible: shown
                    width: parent.width
                    height: shown ? Math.max(statusColumn.height + 80, scroll.height - y) : 0
                    Column {
                        id: statusColumn
                        y: 32
                        width: Math.min(480, parent.width - 2 * (page.hpad + 16))
                        x: (parent.width - width) / 2
                        spacing: 10
                        SmartAvatarBackdrop {
                            id: loadingStage
                            objectName: "smartLoadingStage"
                            visible: page.model.busy
                            anchors.horizontalCenter: parent.horizontalCenter
                            size: page.model.loadingAvatarSize
                            dark: page.model.dark
                        }
                        SmartSearchLoading {
                            visible: page.model.busy
                            width: parent.width
                            model: page.model
                        }
                        Text {
                            objectName: "smartSearchMessage"
                            visible: !page.model.busy
                            width: parent.width
                            text: page.model.message
                            textFormat: Text.PlainText
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            font: Theme.titleMedium.font
                            lineHeight: 1.6
                            color: page.model.messageIsError ? Theme.error : page.palette.foreground
                            Accessible.role: Accessible.AlertMessage
                            Accessible.name: text
                        }
                    }
                }
                Text {
                    objectName: "smartSearchLimited"
                    visible: page.model.truncated && !status.shown
                    x: page.hpad
                    width: parent.width - 2 * page.hpad
                    topPadding: 24
                    text: AppLocalizations.smartSearchLimitedResults
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Theme.bodySmall.font
                    color: page.palette.muted
                }
                // The results.
                GridView {
                    id: grid
                    objectName: "smartSearchResults"
                    readonly property bool shown: page.model.viewState === SmartSearchView.State.results
                    visible: shown
                    interactive: false
                    x: page.hpad
                    y: 0
                    width: parent.width - 2 * page.hpad
                    height: shown ? contentHeight + 28 + page.hpad : 0
                    topMargin: 28
                    readonly property int columns: Math.max(1, Responsive.gridCrossAxisCount(grid.width, 1))
                    readonly property contentGridTile tile: Responsive.contentGridTile(
                        grid.width, grid.columns, 12, 20, Theme.textScale)
                    readonly property real cardWidth: grid.tile.width
                    cellWidth: grid.tile.crossAxisStride - 0.001
                    cellHeight: grid.tile.mainAxisStride
                    keyNavigationEnabled: true
                    reuseItems: false
                    model: page.model.results
                    onColumnsChanged: if (page.model.results) page.model.results.columns = grid.columns
                    Component.onCompleted: if (page.model.results) page.model.results.columns = grid.columns
                    function focusFirst() {
                        grid.currentIndex = 0
                        const item = grid.itemAtIndex(0)
                        if (item) item.forceActiveFocus(Qt.OtherFocusReason)
                    }
                    delegate: ChannelCard {
                        id: card
                        objectName: "smartResult-" + index
                        cards: page.model.results
                        width: grid.cardWidth
                        focus: GridView.isCurrentItem
                        onActiveFocusChanged: {
                            if (!card.activeFocus) return
                            grid.currentIndex = card.index
                            const p = card.mapToItem(content, 0, 0)
                            if (p.y < scroll.contentY) scroll.contentY = p.y
                            else if (p.y + card.height > scroll.contentY + scroll.height)
                                scroll.contentY = Math.min(scroll.contentHeight - scroll.height, p.y + card.height - scroll.height)
                        }
                    }
                }
                // The suggestions.
                Column {
                    id: suggestions
                    visible: !status.shown && !grid.shown
                    width: Math.min(620, parent.width - 2 * page.hpad)
                    x: (parent.width - width) / 2
                    topPadding: 20
                    bottomPadding: 32
                    spacing: 4
                    Repeater {
                        model: page.model.suggestions
                        delegate: SmartFocus {
                            id: suggestion
                            required property int index
                            required property string modelData
                            objectName: "smartSuggestion-" + index
                            width: suggestions.width
                            height: suggestionButton.implicitHeight
                            dark: page.model.dark
                            radius: 16
                            onActivated: page.model.suggest(suggestion.index)
                            onActiveFocusChanged: if (activeFocus) page.model.lookAt(0.4 * (page.model.rightToLeft ? -1 : 1), 1)
                            AbstractButton {
                                id: suggestionButton
                                objectName: "smartSuggestionButton-" + suggestion.index
                                anchors.fill: parent
                                focusPolicy: suggestion.tv ? Qt.NoFocus : Qt.StrongFocus
                                leftPadding: 16; rightPadding: 16; topPadding: 10; bottomPadding: 10
                                onClicked: page.model.suggest(suggestion.index)
                                Keys.onReturnPressed: suggestionButton.clicked()
                                Keys.onEnterPressed: suggestionButton.clicked()
                                onActiveFocusChanged: if (activeFocus) page.model.lookAt(0.4 * (page.model.rightToLeft ? -1 : 1), 1)
                                Accessible.name: suggestion.modelData
                                background: Rectangle {
                                    radius: 16
                                    color: suggestionButton.hovered || (suggestionButton.visualFocus && !suggestion.tv)
                                           ? SmartPalettes.alpha(page.palette.accent, 0.10) : "transparent"
                                    border.width: suggestionButton.visualFocus && !suggestion.tv ? 2 : 0
                                    border.color: page.palette.highlight
                                }
                                contentItem: Row {
                                    spacing: 16
                                    Text {
                                        width: parent.width - 16 - 17
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: suggestion.modelData
                                        textFormat: Text.PlainText
                                        wrapMode: Text.Wrap
                                        font: Theme.bodyMedium.font
                                        color: page.palette.muted
                                    }
                                    OmbrixIcon {
                                        anchors.verticalCenter: parent.verticalCenter
                                        glyph: Glyphs.smartSuggestion
                                        size: 17
                                        mirrored: true
                                        color: page.palette.muted
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }

        // The one assistant, drawn over whichever place holds it.
        SmartAvatarFlightLayer {
            id: flightLayer
            anchors.fill: parent
            clip: true
            enabled: false
            Accessible.ignored: true
            flight: page.model.flight
            slot: page.model.avatarTarget === SmartAvatarSlot.Slot.intro ? intro.slot
                : page.model.avatarTarget === SmartAvatarSlot.Slot.loading ? loadingStage.slot
                : page.model.avatarTarget === SmartAvatarSlot.Slot.composer ? composer.slot
                : null
            avatar: avatarItem
            SmartAvatarItem {
                id: avatarItem
                objectName: "smartAvatar"
                width: 144
                height: 144
                motion: page.model.avatar
                dark: page.model.dark
            }
        }
    }
}
