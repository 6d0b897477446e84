import QtQuick
import Ombrix.Runtime
import Ombrix.Home

// The home hero of a phone in its feed, scrolled by `feedOffset` (the
// backdrop grows with it), for the screenshots.
Rectangle {
    id: root
    property HomeHeroModel hero
    property real feedOffset: 0
    color: Theme.scaffoldBackground
    Flickable {
        id: feed
        anchors.fill: parent
        contentHeight: root.height * 3
        // Once laid out: the hero reads the feed's offset from its start.
        Component.onCompleted: Qt.callLater(() => { feed.contentY = root.feedOffset })
        HomeHero {
            model: root.hero
            width: feed.width
            feed: feed
        }
    }
}
