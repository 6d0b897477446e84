pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Shell

// A tab of the main shell until its content lands: its title over a long
// vertical feed of empty rows. It reports its scrolling to the shell (the
// dock's scroll rule) and scrolls back to its start on request.
ListView {
    id: feed
    property int tabIndex: 0
    property string title
    property MainShellModel shell
    property real leadingInset: 0
    property real topInset: 0
    property real bottomInset: 0
    property bool reducedMotion: StartupGate?.reducedMotion ?? false
    // The shell's own scroll back to the start is not the user's; nor is
    // the first layout: the user moves the feed by dragging, the wheel or
    // the keys while it has focus.
    property bool programmatic: false
    readonly property bool userMoving: !feed.programmatic && (feed.moving || feed.activeFocus)

    objectName: "feed-" + feed.tabIndex
    clip: true
    activeFocusOnTab: true
    keyNavigationEnabled: true
    highlightMoveDuration: feed.reducedMotion ? 0 : 200
    boundsBehavior: Flickable.StopAtBounds
    model: 40
    // The first row carries the title under the top inset, the last one
    // the bottom inset.
    delegate: Item {
        id: row
        required property int index
        readonly property real lead: row.index === 0 ? feed.topInset + 72 : 0
        width: feed.width
        height: row.lead + 112 + (row.index === feed.count - 1 ? feed.bottomInset + 16 : 0)
        Text {
            objectName: row.index === 0 ? "tabTitle" : ""
            visible: row.index === 0
            anchors.left: parent.left
            anchors.leftMargin: feed.leadingInset + Responsive.horizontalPadding(feed.width)
            y: feed.topInset + 20
            text: feed.title
            textFormat: Text.PlainText
            font: Theme.headlineSmall.font
            color: Theme.text
        }
        Rectangle {
            anchors.left: parent.left
            anchors.leftMargin: feed.leadingInset + Responsive.horizontalPadding(feed.width)
            anchors.right: parent.right
            anchors.rightMargin: Responsive.horizontalPadding(feed.width)
            y: row.lead + 8
            height: 96
            radius: 12
            color: row.index % 2 === 0 ? Theme.surfaceContainer : Theme.surfaceContainerLow
            border.color: feed.activeFocus && feed.currentIndex === row.index ? KitStyle.focusRing : "transparent"
            border.width: KitStyle.focusRingWidth
        }
    }

    // Read afresh: a binding on contentY may not have caught up yet when
    // these handlers run.
    function currentOffset(): real { return feed.contentY - feed.originY }
    onContentYChanged: if (feed.shell) feed.shell.feedScrolled(feed.tabIndex, feed.currentOffset(), feed.userMoving)
    onContentHeightChanged: if (feed.shell) feed.shell.feedResized(feed.tabIndex, feed.currentOffset())

    function scrollToTop() {
        toTop.stop()
        feed.programmatic = true
        if (feed.reducedMotion) {
            feed.contentY = feed.originY
            feed.programmatic = false
            return
        }
        toTop.from = feed.contentY
        toTop.to = feed.originY
        toTop.start()
    }
    NumberAnimation {
        id: toTop
        target: feed
        property: "contentY"
        duration: 350
        easing.type: Easing.OutCubic
        onStopped: feed.programmatic = false
    }
}
