import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Home

// The home rows of collections for the screenshots: `look` "normal",
// "compact" (cards below 160 wide), "large" (larger text) or "rtl"
// (right-to-left); the first card has the focus.
Rectangle {
    id: root
    property IptvCollectionsSectionModel collections
    property string look: "normal"
    color: Theme.scaffoldBackground
    LayoutMirroring.enabled: root.look === "rtl"
    LayoutMirroring.childrenInherit: true

    IptvCollectionsSection {
        id: section
        width: root.width
        collections: root.collections
        textScale: root.look === "large" ? 1.6 : Theme.textScale
        cardWidth: root.look === "compact" ? 150 : 0
    }
    Timer {
        interval: 50
        running: true
        onTriggered: FocusToolkit.focusFirstIn(section)
    }
}
