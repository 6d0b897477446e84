import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Live

// The TV guide's start-side column on its model: the "Live" heading, the
// display-mode entry, then the scrolled list of Home, Favorites and the
// live categories. Each entry registers its item with the model, which
// decides every move, scroll, hand-off and activation.
FocusScope {
    id: root
    objectName: "live_categories"
    required property EpgCategorySidebarModel model
    implicitWidth: 220
    // The Live tab's entry for the main navigation: focused as a whole, it
    // hands the focus on to the entry it restores.
    activeFocusOnTab: true
    Component.onCompleted: root.model.scope = root
    onActiveFocusChanged: root.model.scopeFocusChanged()

    Rectangle {
        anchors.fill: parent
        color: Theme.surfaceContainer
    }

    component Entry: Rectangle {
        id: entry
        required property string entryId
        required property string label
        required property string count
        required property int kind
        required property bool selected
        required property int position
        readonly property bool modeEntry: entry.kind === EpgCategorySidebarModel.Kind.displayMode
        objectName: "live_sidebar_" + entry.entryId
        width: root.width - 16
        x: 8
        height: entry.modeEntry ? 36 : 45
        radius: 10
        activeFocusOnTab: true
        color: entry.activeFocus ? Theme.primary
             : entry.selected || entry.modeEntry ? Theme.surfaceContainerHighest : "transparent"
        Accessible.role: Accessible.Button
        Accessible.name: entry.label
        Accessible.focusable: true
        Accessible.focused: entry.activeFocus
        Accessible.selected: entry.selected
        Component.onCompleted: root.model.registerNode(entry.entryId, entry)
        Component.onDestruction: root.model.unregisterNode(entry.entryId, entry)
        onActiveFocusChanged: if (entry.activeFocus) root.model.entryFocused(entry.position)
        Keys.onPressed: (event) => {
            event.accepted = root.model.keyPressed(entry.position, event.key, event.isAutoRepeat)
        }
        Row {
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10
            OmbrixIcon {
                id: icon
                anchors.verticalCenter: parent.verticalCenter
                glyph: entry.kind === EpgCategorySidebarModel.Kind.home ? Glyphs.house
                     : entry.kind === EpgCategorySidebarModel.Kind.favorites ? Glyphs.star
                     : entry.modeEntry ? (root.model.displayMode === 0 ? Glyphs.tv
                                          : root.model.displayMode === 1 ? Glyphs.list : Glyphs.tvMinimal)
                     : Glyphs.folderOpen
                size: 18
                color: entry.activeFocus ? Theme.onPrimary : Theme.onSurfaceVariant
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - icon.width - 10 - (countText.visible ? countText.width + 10 : 0)
                       - (cycle.visible ? cycle.width + 10 : 0)
                text: entry.label
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Theme.bodyMedium.font
                color: entry.activeFocus ? Theme.onPrimary : Theme.onSurface
            }
            Text {
                id: countText
                anchors.verticalCenter: parent.verticalCenter
                visible: entry.count.length > 0
                text: entry.count
                textFormat: Text.PlainText
                font: Theme.labelSmall.font
                color: entry.activeFocus ? Theme.onPrimary : Theme.mutedText
            }
            OmbrixIcon {
                id: cycle
                anchors.verticalCenter: parent.verticalCenter
                visible: entry.modeEntry
                glyph: Glyphs.refreshCw
                size: 14
                color: entry.activeFocus ? Theme.onPrimary : Theme.mutedText
            }
        }
        MouseArea {
            anchors.fill: parent
            onClicked: root.model.tapped(entry.position)
        }
    }

    Column {
        anchors.fill: parent
        Item {
            width: root.width
            height: 56
            Text {
                anchors.left: parent.left
                anchors.leftMargin: 20
                anchors.verticalCenter: parent.verticalCenter
                text: AppLocalizations.live
                textFormat: Text.PlainText
                font: Theme.titleLarge.font
                color: Theme.onSurface
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
        }
        Entry {
            entryId: "__live_display_mode__"
            label: root.model.displayModeLabel
            count: ""
            kind: EpgCategorySidebarModel.Kind.displayMode
            selected: false
            position: 0
        }
        Item { width: 1; height: 8 }
        ListView {
            id: list
            objectName: "live_sidebar_list"
            width: root.width
            height: root.height - 56 - 36 - 8
            clip: true
            focus: true
            keyNavigationEnabled: false
            boundsBehavior: Flickable.StopAtBounds
            cacheBuffer: 400
            model: root.model
            function report() {
                root.model.viewportChanged(list.contentY - list.originY, list.height,
                                           Math.max(0, list.contentHeight - list.height))
            }
            onContentYChanged: list.report()
            onHeightChanged: list.report()
            onContentHeightChanged: list.report()
            Connections {
                target: root.model
                function onScrollRequested(offset: real) {
                    list.contentY = list.originY + offset
                    list.forceLayout()
                }
            }
            delegate: Item {
                id: row
                required property string entryId
                required property string label
                required property string count
                required property int kind
                required property bool selected
                required property int position
                required property real itemHeight
                width: list.width
                height: row.itemHeight
                Text {
                    visible: row.kind === EpgCategorySidebarModel.Kind.heading
                    anchors.left: parent.left
                    anchors.leftMargin: 20
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.label
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    font: Theme.labelMedium.font
                    color: Theme.mutedText
                }
                Entry {
                    visible: row.kind !== EpgCategorySidebarModel.Kind.heading
                    anchors.verticalCenter: parent.verticalCenter
                    entryId: row.entryId
                    label: row.label
                    count: row.count
                    kind: row.kind
                    selected: row.selected
                    position: row.position
                }
            }
        }
    }
}
