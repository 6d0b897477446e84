pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Search

// The results view of the discover wizard: waiting, the empty view with its
// refine button, or the count, the refine and new-picks actions and the
// grid of suggestion cards (2 to 4 columns, one per 160 of width).
Item {
    id: root
    required property DiscoverWizardModel model

    Column {
        visible: root.model.resultsKind === DiscoverResultsView.Kind.loading
        anchors.centerIn: parent
        spacing: 16
        OmbrixCircularProgress {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 32
            height: 32
            strokeWidth: 2.5
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: AppLocalizations.discoverLoading
            textFormat: Text.PlainText
            color: Theme.mutedText
            font.pixelSize: 14 * Theme.textScale
        }
    }

    Column {
        id: empty
        objectName: "discoverEmpty"
        visible: root.model.resultsKind === DiscoverResultsView.Kind.empty
        anchors.centerIn: parent
        width: parent.width - 64
        spacing: 0
        OmbrixIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            glyph: "\uE412"
            size: 56
            color: Theme.primary
        }
        Item { width: 1; height: 16 }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: AppLocalizations.discoverEmpty
            textFormat: Text.PlainText
            color: Theme.mutedText
            font.pixelSize: 14 * Theme.textScale
        }
        Item { width: 1; height: 24 }
        DiscoverButton {
            id: refineButton
            objectName: "discoverRefineButton"
            anchors.horizontalCenter: parent.horizontalCenter
            label: AppLocalizations.discoverRefine
            glyph: ""
            onActivated: root.model.goToStep(3)
        }
    }

    Item {
        visible: root.model.resultsKind === DiscoverResultsView.Kind.grid
        anchors.fill: parent

        Item {
            id: countLine
            width: parent.width
            height: Math.max(refineAction.height, countText.implicitHeight) + 24
            Text {
                id: countText
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                text: root.model.resultsCountText
                textFormat: Text.PlainText
                color: Theme.mutedText
                font.pixelSize: 13 * Theme.textScale
            }
            Row {
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 12
                DiscoverIconAction {
                    id: refineAction
                    objectName: "discoverRefineAction"
                    glyph: "\uE29A"
                    label: AppLocalizations.discoverRefine
                    onActivated: root.model.goToStep(3)
                }
                DiscoverIconAction {
                    id: newPicksAction
                    objectName: "discoverNewPicks"
                    glyph: "\uE145"
                    label: AppLocalizations.discoverRefresh
                    onActivated: root.model.newPicks()
                }
            }
        }

        GridView {
            id: grid
            objectName: "discoverGrid"
            anchors.top: countLine.bottom
            anchors.bottom: parent.bottom
            width: parent.width
            leftMargin: 16
            // The last cell's gap reaches into the end margin.
            rightMargin: 16 - 10
            topMargin: 16
            bottomMargin: 16
            clip: true
            readonly property int columns: root.model.resultColumns(grid.width - 32)
            // The shared content-grid tile inside the margins, 10 between
            // columns and rows; each cell holds a card and the gap after it.
            readonly property contentGridTile tile: Responsive.contentGridTile(
                grid.width - 32, grid.columns, 10, 10, Theme.textScale)
            readonly property real cardWidth: grid.tile.width
            cellWidth: grid.tile.crossAxisStride - 0.001
            cellHeight: grid.tile.mainAxisStride
            boundsBehavior: Flickable.StopAtBounds
            keyNavigationEnabled: true
            model: root.model.cards
            onColumnsChanged: if (root.model.cards) root.model.cards.columns = grid.columns
            Component.onCompleted: if (root.model.cards) root.model.cards.columns = grid.columns
            delegate: ChannelCard {
                id: card
                objectName: "discoverCard-" + index
                cards: root.model.cards
                width: grid.cardWidth
                focus: GridView.isCurrentItem
                onActiveFocusChanged: if (card.activeFocus) grid.currentIndex = card.index
            }
        }
    }
}
