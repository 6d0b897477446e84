pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// The week's title and the previous and next arrows.
Item {
    id: root
    property string title
    property bool previousEnabled: false
    property bool nextEnabled: false
    signal moved(int delta)
    implicitHeight: 44

    Text {
        objectName: "calendarWeekTitle"
        anchors.left: parent.left
        anchors.right: previous.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        text: root.title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font.pixelSize: 22
        font.weight: 800
        color: Theme.text
    }
    SeriesCalendarWeekArrow {
        id: previous
        objectName: "calendarPreviousWeek"
        anchors.right: next.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        forward: false
        label: AppLocalizations.calendarPreviousWeek
        enabled: root.previousEnabled
        onSelect: root.moved(-1)
    }
    SeriesCalendarWeekArrow {
        id: next
        objectName: "calendarNextWeek"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        forward: true
        label: AppLocalizations.calendarNextWeek
        enabled: root.nextEnabled
        onSelect: root.moved(1)
    }
}
