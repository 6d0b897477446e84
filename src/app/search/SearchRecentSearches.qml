pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Search

// The profile's recent searches as chips under a header with a clear
// action; a tap searches the text again, a long press removes it. An empty
// list shows the search prompt.
Item {
    id: root
    required property SearchScreenModel model
    implicitHeight: root.model.recentSearches.length === 0 ? empty.implicitHeight + 96 : list.implicitHeight

    SearchMessage {
        id: empty
        objectName: "search-empty"
        y: 48
        width: root.width
        visible: root.model.recentSearches.length === 0
        glyph: Glyphs.search
        message: AppLocalizations.searchForContent
    }

    Column {
        id: list
        objectName: "search-recents-list"
        width: root.width
        visible: root.model.recentSearches.length > 0
        spacing: 12
        Item {
            width: parent.width
            height: Math.max(title.implicitHeight, clear.implicitHeight)
            Text {
                id: title
                anchors.left: parent.left
                anchors.right: clear.left
                anchors.verticalCenter: parent.verticalCenter
                text: AppLocalizations.recentSearches
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: Theme.headlineLarge.font
                color: Theme.text
                Accessible.role: Accessible.Heading
            }
            OmbrixIconButton {
                id: clear
                objectName: "searchClearRecents"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                glyph: Glyphs.clearRecentSearches
                label: AppLocalizations.clearRecentSearches
                onClicked: root.model.clearRecentSearches()
            }
        }
        Flow {
            width: parent.width
            spacing: 8
            Repeater {
                model: root.model.recentSearches
                TvFocusable {
                    id: chip
                    required property int index
                    required property string modelData
                    objectName: "searchRecent-" + chip.index
                    width: Math.min(272, chipRow.implicitWidth + 24)
                    height: Math.max(48, chipRow.implicitHeight + 16)
                    borderRadius: Theme.radiusMedium
                    onSelect: root.model.pickRecentSearch(chip.modelData)
                    onLongPress: root.model.removeRecentSearch(chip.modelData)
                    Rectangle {
                        anchors.fill: parent
                        radius: Theme.radiusMedium
                        color: chip.focused ? Theme.raised : Theme.surface
                        border.color: chip.focused ? Theme.focusColor : Theme.hairline
                    }
                    Row {
                        id: chipRow
                        x: 12
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 8
                        OmbrixIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            glyph: Glyphs.recentSearch
                            size: 18
                            color: Theme.mutedText
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.min(implicitWidth, 272 - 24 - 26)
                            text: chip.modelData
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font: Theme.bodySmall.font
                            color: Theme.text
                        }
                    }
                }
            }
        }
    }
}
