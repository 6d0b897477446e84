pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Search

// The five type chips (All, Movies, Series, Live, Cast); choosing one, the
// selected one too, searches again with its filter.
ListView {
    id: bar
    required property SearchScreenModel screen
    orientation: ListView.Horizontal
    spacing: 8
    height: 48
    leftMargin: Responsive.horizontalPadding(bar.width)
    rightMargin: leftMargin
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    keyNavigationEnabled: true
    model: bar.screen.filterChips
    delegate: OmbrixChoicePill {
        id: chip
        required property int index
        required property var modelData  // {label, value, selected} of the view model
        objectName: "searchFilter-" + (chip.modelData.value.length > 0 ? chip.modelData.value : "all")
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        text: chip.modelData.label
        selected: chip.modelData.selected
        focus: chip.ListView.isCurrentItem
        onClicked: bar.screen.setTypeFilter(chip.modelData.value)
        onActiveFocusChanged: if (chip.activeFocus) bar.currentIndex = chip.index
    }
}
