pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// The days of the week inside the window, each with its header and its
// episode cards (two columns on a wide TV screen).
Flickable {
    id: list
    property var days: []  // the model's list of day maps
    property bool tv: false
    property real bottomGap: 16
    signal opened(int tmdbId)
    readonly property alias scroll: scroll
    contentHeight: sections.height + list.bottomGap
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    // Brings the header of day `index` to 8 % of the visible height from
    // the top, over 240 ms when animated.
    function ensureDayVisible(index: int, animated: bool) {
        const section = sectionRepeater.itemAt(index) as SeriesCalendarDaySection
        if (!section || !section.visible) return
        const top = Math.max(0, Math.min(section.y - list.height * 0.08,
                                         list.contentHeight - list.height))
        scroll.stop()
        if (animated) {
            scroll.to = top
            scroll.start()
        } else {
            list.contentY = top
        }
    }
    function focusFirstCard(index: int) {
        const section = sectionRepeater.itemAt(index) as SeriesCalendarDaySection
        if (section) section.focusFirstCard()
    }

    NumberAnimation {
        id: scroll
        objectName: "calendarDayScroll"
        target: list
        property: "contentY"
        duration: 240
        easing.type: Easing.OutCubic
    }

    Column {
        id: sections
        width: list.width
        Repeater {
            id: sectionRepeater
            model: list.days
            delegate: SeriesCalendarDaySection {
                required property var modelData  // a day map of the list
                required property int index
                objectName: "calendarSection" + index
                width: sections.width
                day: modelData
                tv: list.tv
                visible: modelData.inWindow
                height: visible ? implicitHeight : 0
                onOpened: (tmdbId) => list.opened(tmdbId)
            }
        }
    }
}
