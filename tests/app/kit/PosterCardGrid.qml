import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// A grid of poster cards under test, three columns wide.
Rectangle {
    id: root
    property ChannelCardsModel cards
    color: Theme.scaffoldBackground
    GridView {
        id: grid
        objectName: "posterGrid"
        x: 20
        y: 20
        width: 600
        height: parent.height - 40
        cellWidth: 200
        cellHeight: 380
        focus: true
        keyNavigationEnabled: true
        interactive: false
        model: root.cards
        delegate: ChannelCard {
            objectName: "posterCard-" + index
            cards: root.cards
            width: 170
            focus: GridView.isCurrentItem
        }
        Component.onCompleted: root.cards.columns = 3
    }
}
