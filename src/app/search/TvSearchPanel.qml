pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Search

// The TV search page's left panel: the microphone (when speech works) and
// the query box, the on-screen keyboard, then the recent searches. Keys
// change the query through the view model, which debounces the search.
Rectangle {
    id: panel
    required property SearchScreenModel model
    color: Theme.surface

    function focusKeyboard() { firstKey.forceActiveFocus(Qt.OtherFocusReason) }
    function focusStart() {
        if (panel.model.startFocus === SearchView.StartFocus.microphone && mic.visible) mic.forceActiveFocus()
        else panel.focusKeyboard()
    }

    readonly property real fixedHeight: 20 + 54 + 14 + 16 + 32 + 6 + 16
    readonly property real shareHeight: Math.max(0, panel.height - panel.fixedHeight) / 5

    Column {
        x: 16
        y: 20
        width: panel.width - 32
        spacing: 0

        Row {
            width: parent.width
            spacing: 10
            TvFocusable {
                id: mic
                objectName: "searchMicrophone"
                visible: panel.model.speechAvailable
                width: 54
                height: 54
                borderRadius: 12
                defaultDecoration: false
                onSelect: panel.model.microphone()
                Accessible.role: Accessible.Button
                Accessible.name: AppLocalizations.voiceSearch
                Rectangle {
                    id: micCircle
                    anchors.centerIn: parent
                    width: 42
                    height: 42
                    radius: 21
                    property real pulse: 0
                    SequentialAnimation on pulse {
                        running: panel.model.listening
                        loops: Animation.Infinite
                        NumberAnimation { from: 0; to: 1; duration: 800 }
                        NumberAnimation { from: 1; to: 0; duration: 800 }
                        onRunningChanged: if (!running) micCircle.pulse = 0
                    }
                    color: panel.model.listening ? Qt.alpha(Theme.primary, 0.15 + 0.2 * micCircle.pulse)
                         : mic.focused ? Qt.alpha(Theme.primary, 0.18) : Theme.surfaceContainerHighest
                    border.width: 2
                    border.color: mic.focused || panel.model.listening ? Theme.primary : "transparent"
                    OmbrixIcon {
                        anchors.centerIn: parent
                        glyph: panel.model.listening ? Glyphs.listening : Glyphs.microphone
                        size: 22
                        color: mic.focused || panel.model.listening ? Theme.primary : Theme.onSurfaceVariant
                    }
                }
            }
            Rectangle {
                objectName: "searchQueryBox"
                width: parent.width - (mic.visible ? mic.width + 10 : 0)
                height: 54
                radius: Theme.radiusMedium
                color: Theme.raised
                border.color: Theme.hairline
                OmbrixIcon {
                    id: boxIcon
                    x: 14
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: Glyphs.search
                    size: 20
                    color: Theme.mutedText
                }
                Text {
                    objectName: "searchQueryBoxText"
                    anchors.left: boxIcon.right
                    anchors.leftMargin: 10
                    anchors.right: parent.right
                    anchors.rightMargin: 14
                    anchors.verticalCenter: parent.verticalCenter
                    text: panel.model.queryBoxText
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: Theme.titleMedium.font
                    color: panel.model.queryBoxPlaceholder ? Theme.mutedText : Theme.text
                }
            }
        }

        Item { width: 1; height: 14 }

        // The keyboard: its character rows, then the action row.
        FocusScope {
            id: keyboard
            objectName: "searchKeyboard"
            width: parent.width
            height: Math.min(409, 4 * panel.shareHeight)
            readonly property int rowCount: panel.model.keyboardRows.length + 1
            readonly property real rowHeight: (keyboard.height - 5 * (keyboard.rowCount - 1)) / keyboard.rowCount
            Column {
                width: parent.width
                spacing: 5
                Repeater {
                    model: panel.model.keyboardRows
                    Row {
                        id: keyRow
                        required property int index
                        required property var modelData  // one row: a list of one-character texts
                        width: keyboard.width
                        height: keyboard.rowHeight
                        spacing: 4
                        Repeater {
                            model: keyRow.modelData
                            TvSearchKey {
                                id: charKey
                                required property int index
                                required property string modelData
                                objectName: "searchKey-" + charKey.modelData
                                width: (keyRow.width - 4 * (keyRow.modelData.length - 1)) / keyRow.modelData.length
                                height: keyRow.height
                                label: charKey.modelData.toUpperCase()
                                onPressed: panel.model.typeKey(charKey.modelData)
                                Component.onCompleted: if (keyRow.index === 0 && charKey.index === 0) firstKey.target = charKey
                            }
                        }
                    }
                }
                Row {
                    id: actionRow
                    width: keyboard.width
                    height: keyboard.rowHeight
                    spacing: 5
                    readonly property real share: (actionRow.width - 15) / 10
                    TvSearchKey {
                        objectName: "searchKeyMode"
                        width: 2 * actionRow.share
                        height: actionRow.height
                        label: panel.model.modeKeyLabel
                        onPressed: panel.model.toggleSymbols()
                    }
                    TvSearchKey {
                        objectName: "searchKeySpace"
                        width: 4 * actionRow.share
                        height: actionRow.height
                        label: AppLocalizations.keyboardSpace
                        onPressed: panel.model.typeSpace()
                    }
                    TvSearchKey {
                        objectName: "searchKeyBackspace"
                        width: 2 * actionRow.share
                        height: actionRow.height
                        glyph: Glyphs.backspace
                        glyphMirrored: panel.LayoutMirroring.enabled
                        onPressed: panel.model.typeBackspace()
                    }
                    TvSearchKey {
                        objectName: "searchKeyClear"
                        width: 2 * actionRow.share
                        height: actionRow.height
                        label: AppLocalizations.keyboardClear
                        onPressed: panel.model.typeClear()
                    }
                }
            }
            // The first key of the first row, in either layout.
            QtObject {
                id: firstKey
                property Item target
                function forceActiveFocus(reason: int) { if (firstKey.target) firstKey.target.forceActiveFocus(reason) }
            }
        }

        Item { width: 1; height: 16 }

        Item {
            width: parent.width
            height: 32
            OmbrixIcon {
                id: recentIcon
                anchors.verticalCenter: parent.verticalCenter
                glyph: Glyphs.recentSearch
                size: 19
                color: Theme.mutedText
            }
            Text {
                anchors.left: recentIcon.right
                anchors.leftMargin: 8
                anchors.right: clearRecents.left
                anchors.verticalCenter: parent.verticalCenter
                text: AppLocalizations.recentSearches
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: Theme.titleMedium.font
                color: Theme.text
            }
            TvSearchKey {
                id: clearRecents
                objectName: "searchClearRecents"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: panel.model.recentSearches.length > 0
                width: visible ? 48 : 0
                height: 32
                glyph: Glyphs.clearRecentSearches
                onPressed: panel.model.clearRecentSearches()
            }
        }

        Item { width: 1; height: 6 }

        ListView {
            id: recents
            objectName: "searchRecents"
            width: parent.width
            height: Math.max(0, panel.shareHeight)
            clip: true
            spacing: 4
            model: panel.model.recentSearches
            keyNavigationEnabled: true
            delegate: TvFocusable {
                id: entry
                required property int index
                required property string modelData
                objectName: "searchRecent-" + entry.index
                width: recents.width
                height: entryText.implicitHeight + 18
                borderRadius: 12
                defaultDecoration: false
                focus: entry.ListView.isCurrentItem
                onSelect: panel.model.submitTvQuery(entry.modelData)
                onActiveFocusChanged: if (entry.activeFocus) recents.currentIndex = entry.index
                Rectangle {
                    anchors.fill: parent
                    radius: 12
                    color: entry.focused ? Theme.raised : "transparent"
                    border.width: 2
                    border.color: entry.focused ? Theme.text : "transparent"
                }
                Text {
                    id: entryText
                    x: 12
                    width: parent.width - 24
                    anchors.verticalCenter: parent.verticalCenter
                    text: entry.modelData
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: Theme.bodyMedium.font
                    color: Theme.text
                }
            }
        }
    }
}
