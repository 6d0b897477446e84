import QtQuick
import QtQuick.Window
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Live

// The live home on its model: one vertical page of sections (a heading and
// a rail of programme cards, the topic shortcuts, the groups grid), or the
// spinner alone while the shown profile's snapshot is on its way, or
// nothing while the model is not enabled. A rail's cards exist only while
// its section overlaps the page's cache area (or holds focus); otherwise
// an empty box of its height stands in. The page, every rail and the
// shortcuts row keep their scroll offsets in `LiveScrollOffsets`.
FocusScope {
    id: root
    objectName: "liveHomeView"
    required property LiveHomeModel model
    // How far past the visible part sections are built.
    property real cacheExtent: 250
    readonly property bool showsPage: root.model.status === LiveHomeModel.Status.page

    // The scrim of every card's artwork, under its bottom row.
    readonly property Gradient cardScrim: Gradient {
        GradientStop { position: 0; color: "transparent" }
        GradientStop { position: 0.56; color: "transparent" }
        GradientStop { position: 0.76; color: Qt.rgba(0, 0, 0, 0.13) }
        GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.64) }
    }

    // The sections whose content is built now (the rails among them count).
    readonly property int builtRails: root.countBuiltRails()

    function countBuiltRails() {
        let n = 0
        for (let i = 0; i < sections.count; ++i) {
            const s = sections.itemAt(i)
            if (s && s.railBuilt)
                ++n
        }
        return n
    }

    // The section delegate of `id` ("now", "shortcuts", "groups", …).
    function section(id) {
        for (let i = 0; i < sections.count; ++i) {
            const s = sections.itemAt(i)
            if (s && s.sectionId === id)
                return s
        }
        return null
    }

    // Moves focus into the first shortcut, the row shown at 0.8 of the view.
    function focusShortcuts() {
        const s = root.section("shortcuts")
        if (!s || !s.content)
            return false
        const target = s.content.firstControl()
        if (!target)
            return false
        page.contentY = root.model.alignedOffset(s.y + s.headingHeight, s.height - s.headingHeight,
                                                 page.height, page.contentHeight,
                                                 root.model.shortcutsAlignment)
        target.forceActiveFocus(Qt.TabFocusReason)
        return true
    }

    // A topic jump: the heading to the top, then (TV) the rail to its start
    // and its first card focused, each step only while the jump is owned.
    property Item jumpFocus: null
    function ownsJump(generation, s) {
        return root.model.ownsJump(generation) && root.Window.activeFocusItem === root.jumpFocus
               && s !== null && s.visible
    }
    function jumpScrolled(s, generation) {
        if (!root.model.tv)
            return
        Qt.callLater(() => {
            if (!root.ownsJump(generation, s) || !s.content)
                return
            const list = s.content
            const focusFirst = () => {
                if (!root.ownsJump(generation, s))
                    return
                const first = list.itemAtIndex(0)
                if (first && FocusToolkit.hasLaidOutTarget(first))
                    first.forceActiveFocus(Qt.TabFocusReason)
            }
            list.currentIndex = 0
            if (!list.atXBeginning) {
                list.positionViewAtBeginning()
                Qt.callLater(focusFirst)
            } else {
                focusFirst()
            }
        })
    }
    Connections {
        target: root.model
        function onJumpRequested(index, generation, animated) {
            const s = sections.itemAt(index)
            if (!s)
                return
            root.jumpFocus = root.Window.activeFocusItem
            const target = root.model.alignedOffset(s.y, s.headingHeight, page.height,
                                                    page.contentHeight, root.model.jumpAlignment)
            jump.stop()
            if (animated) {
                jump.section = s
                jump.generation = generation
                jump.to = target
                jump.start()
            } else {
                page.contentY = target
                root.jumpScrolled(s, generation)
            }
        }
        function onChanged() {
            Qt.callLater(root.model.frameDrawn)
        }
    }
    NumberAnimation {
        id: jump
        property Item section: null
        property int generation: 0
        target: page
        property: "contentY"
        duration: root.model.jumpMs
        easing.type: Easing.OutCubic
        onFinished: root.jumpScrolled(jump.section, jump.generation)
    }

    // The sizes follow the view's width, the text scale and the card scale.
    readonly property real cardScale: root.CardScaleScope.cardScale
    function layOut() { if (root.model) root.model.setLayout(root.width, Theme.textScale, root.cardScale) }
    onWidthChanged: root.layOut()
    onCardScaleChanged: root.layOut()
    Component.onCompleted: root.layOut()

    OmbrixCircularProgress {
        objectName: "liveHomeSpinner"
        visible: root.model.status === LiveHomeModel.Status.loading
        anchors.centerIn: parent
        width: 36
        height: 36
        label: AppLocalizations.loading
    }

    Flickable {
        id: page
        objectName: "liveHomeScroll"
        visible: root.showsPage
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.height
        boundsBehavior: Flickable.StopAtBounds
        flickableDirection: Flickable.VerticalFlick
        clip: true
        // Restored once the page has its height and its sections, recorded
        // as it moves.
        property bool restored: false
        function restore() {
            if (page.restored || page.height <= 0 || sections.count === 0
                    || page.contentHeight <= page.height)
                return
            page.restored = true
            page.contentY = Math.min(LiveScrollOffsets.offset("live-discovery-scroll", 0),
                                     page.contentHeight - page.height)
        }
        onContentHeightChanged: page.restore()
        onHeightChanged: page.restore()
        onContentYChanged: if (page.restored) LiveScrollOffsets.record("live-discovery-scroll", page.contentY)

        Column {
            id: column
            width: page.width
            // Sections build their content only from here on: until the
            // column has placed them every one lies at the top, and until
            // the page has taken its stored offset the top is not where
            // it will show.
            onPositioningComplete: {
                // A pass before the sections arrived left them at the top.
                const last = sections.count > 0 ? sections.itemAt(sections.count - 1) : null
                if (!last || (sections.count > 1 && last.y <= 0))
                    return
                page.restore()
                for (let i = 0; i < sections.count; ++i) {
                    const s = sections.itemAt(i)
                    if (s)
                        s.placed = true
                }
            }
            Repeater {
                id: sections
                model: root.model.sections
                delegate: FocusScope {
                    id: s
                    required property int index
                    required property int kind
                    required property string sectionId
                    required property string title
                    required property int rail
                    required property real contentHeight
                    // A rail whose cards are still on their way: its place only.
                    required property bool pending
                    readonly property real headingHeight: heading.height
                    // Set once the column has put the section in its place
                    // and the page has taken its stored offset.
                    property bool placed: false
                    readonly property bool inCache: root.model.inCacheArea(
                        s.y, s.y + s.height, page.contentY, page.height, root.cacheExtent)
                    readonly property bool built: loader.status === Loader.Ready
                    readonly property bool railBuilt: s.built && s.kind === LiveHomeModel.SectionKind.rail
                    readonly property Item content: loader.item
                    objectName: "liveHomeSection_" + s.sectionId
                    width: column.width
                    height: heading.height + s.contentHeight
                    // TV: a row taking focus shows its heading when it lies above.
                    onActiveFocusChanged: {
                        if (s.activeFocus && root.model.tv && s.y < page.contentY)
                            page.contentY = s.y
                    }

                    Text {
                        id: heading
                        objectName: "liveHomeHeading_" + s.sectionId
                        width: parent.width
                        leftPadding: root.model.sideInset
                        rightPadding: root.model.sideInset
                        topPadding: root.model.tv ? 18 : 16
                        bottomPadding: 10
                        text: s.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.family: Theme.titleLarge.font.family
                        font.pixelSize: Theme.titleLarge.font.pixelSize > 0 ? Theme.titleLarge.font.pixelSize
                                                                    : Theme.titleLarge.font.pointSize * 4 / 3
                        font.weight: Font.Bold
                        font.letterSpacing: -0.5
                        color: Theme.onSurface
                        Accessible.role: Accessible.Heading
                        Accessible.name: s.title
                    }
                    Loader {
                        id: loader
                        y: heading.height
                        width: s.width
                        height: s.contentHeight
                        active: root.showsPage && s.placed && !s.pending && (s.inCache || s.activeFocus)
                        sourceComponent: s.kind === LiveHomeModel.SectionKind.rail ? railComponent
                                       : s.kind === LiveHomeModel.SectionKind.shortcuts ? shortcutsComponent
                                       : groupsComponent
                        focus: true
                    }

                    Component {
                        id: railComponent
                        HorizontalScrollView {
                            id: list
                            objectName: "liveHomeRail_" + s.sectionId
                            readonly property string storageKey: root.model.railStorageKey(s.rail)
                            property bool restored: false
                            leftMargin: root.model.sideInset
                            rightMargin: root.model.sideInset
                            spacing: 12
                            // Cards exist only in the visible part of the row.
                            cacheBuffer: 0
                            focus: true
                            model: root.model.railCards(s.rail)
                            onContentWidthChanged: {
                                if (!list.restored && list.contentWidth > 0) {
                                    list.restored = true
                                    if (LiveScrollOffsets.contains(list.storageKey)) {
                                        const start = list.originX - list.leftMargin
                                        const end = list.originX + list.contentWidth + list.rightMargin - list.width
                                        list.contentX = Math.max(start, Math.min(
                                            LiveScrollOffsets.offset(list.storageKey, start), end))
                                    }
                                }
                            }
                            onContentXChanged: if (list.restored) LiveScrollOffsets.record(list.storageKey, list.contentX)
                            delegate: LiveHomeCard {
                                home: root.model
                                scrim: root.cardScrim
                                rail: s.rail
                                count: list.count
                                objectName: "liveHomeCard_" + s.sectionId + "_" + index
                                width: root.model.cardWidth
                                height: s.contentHeight
                                onToShortcuts: root.focusShortcuts()
                            }
                        }
                    }
                    Component {
                        id: shortcutsComponent
                        Flickable {
                            id: row
                            objectName: "liveHomeShortcuts"
                            property bool restored: false
                            function firstControl() {
                                for (let i = 0; i < shortcutItems.count; ++i) {
                                    const item = shortcutItems.itemAt(i)
                                    if (item && FocusToolkit.hasLaidOutTarget(item))
                                        return item
                                }
                                return null
                            }
                            // At least the view's width, so the row starts at
                            // the start edge in a mirrored layout too.
                            contentWidth: Math.max(row.width, shortcutRow.width + 2 * root.model.sideInset)
                            contentHeight: height
                            flickableDirection: Flickable.HorizontalFlick
                            boundsBehavior: Flickable.StopAtBounds
                            clip: true
                            onContentWidthChanged: {
                                if (!row.restored && row.contentWidth > row.width) {
                                    row.restored = true
                                    const end = row.contentWidth - row.width
                                    const start = row.LayoutMirroring.enabled ? end : 0
                                    row.contentX = Math.max(0, Math.min(
                                        LiveScrollOffsets.offset("live-discovery-topics", start), end))
                                }
                            }
                            onContentXChanged: if (row.restored) LiveScrollOffsets.record("live-discovery-topics", row.contentX)
                            Row {
                                id: shortcutRow
                                anchors.left: parent.left
                                anchors.leftMargin: root.model.sideInset
                                height: row.height
                                spacing: root.model.tv ? 12 : 10
                                Repeater {
                                    id: shortcutItems
                                    model: root.model.shortcuts
                                    delegate: TvFocusable {
                                        id: shortcut
                                        required property int index
                                        required property string title
                                        required property string glyph
                                        objectName: "liveHomeShortcut_" + index
                                        defaultDecoration: false
                                        activeFocusOnTab: true
                                        width: Math.min(label.implicitWidth + 14 * 2 + 28, root.model.sideInset > 0
                                                        ? page.width - 2 * root.model.sideInset : page.width)
                                        height: row.height
                                        onSelect: root.model.activateShortcut(shortcut.index)
                                        Keys.onPressed: (event) => {
                                            const action = root.model.rowEdgeKey(LiveHomeModel.RowElement.shortcut, -1,
                                                shortcut.index, shortcutItems.count, event.key,
                                                shortcut.LayoutMirroring.enabled)
                                            if (action === LiveHomeModel.EdgeAction.hold) {
                                                event.accepted = true
                                            } else if (action === LiveHomeModel.EdgeAction.toSidebar) {
                                                root.model.exitToSidebarRequested()
                                                event.accepted = true
                                            }
                                        }
                                        Accessible.role: Accessible.Button
                                        Accessible.name: shortcut.title
                                        Rectangle {
                                            anchors.fill: parent
                                            radius: 12
                                            color: Theme.raisedHigh
                                            Rectangle {
                                                anchors.fill: parent
                                                radius: 12
                                                color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.12)
                                            }
                                            border.width: shortcut.focused ? 2 : 0
                                            border.color: Theme.tvFocusBorderColor
                                        }
                                        Row {
                                            anchors.verticalCenter: parent.verticalCenter
                                            x: 14
                                            spacing: 8
                                            Text {
                                                text: shortcut.glyph
                                                textFormat: Text.PlainText
                                                font: Theme.iconFont(20)
                                                color: Theme.primary
                                                Accessible.ignored: true
                                            }
                                            Text {
                                                id: label
                                                text: shortcut.title
                                                textFormat: Text.PlainText
                                                font.family: Theme.titleSmall.font.family
                                                font.pixelSize: 14 * Theme.textScale
                                                font.weight: Font.Bold
                                                lineHeight: 1.2
                                                color: Theme.onSurface
                                                Accessible.ignored: true
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }
                    Component {
                        id: groupsComponent
                        Grid {
                            id: grid
                            objectName: "liveHomeGroups"
                            anchors.left: parent ? parent.left : undefined
                            anchors.leftMargin: root.model.sideInset
                            columns: root.model.columns
                            spacing: 10
                            readonly property real tileWidth: (s.width - 2 * root.model.sideInset
                                                               - (root.model.columns - 1) * 10) / root.model.columns
                            Repeater {
                                id: tiles
                                model: root.model.groups
                                delegate: TvFocusable {
                                    id: tile
                                    required property int index
                                    required property string name
                                    required property string countText
                                    required property string glyph
                                    objectName: "liveHomeGroup_" + index
                                    activeFocusOnTab: true
                                    width: grid.tileWidth
                                    height: root.model.tileHeight
                                    borderRadius: 12
                                    onSelect: root.model.activateGroup(tile.index)
                                    Keys.onPressed: (event) => {
                                        const action = root.model.rowEdgeKey(LiveHomeModel.RowElement.tile, -1,
                                            tile.index, tiles.count, event.key, tile.LayoutMirroring.enabled)
                                        if (action === LiveHomeModel.EdgeAction.hold) {
                                            event.accepted = true
                                        } else if (action === LiveHomeModel.EdgeAction.toSidebar) {
                                            root.model.exitToSidebarRequested()
                                            event.accepted = true
                                        }
                                    }
                                    // TV: the first row shows the groups' heading.
                                    onFocusedChanged: {
                                        if (tile.focused && root.model.tv && tile.index < root.model.columns
                                                && s.y < page.contentY)
                                            page.contentY = s.y
                                    }
                                    Accessible.role: Accessible.Button
                                    Accessible.name: tile.countText.length > 0 ? tile.name + ", " + tile.countText : tile.name
                                    Rectangle {
                                        anchors.fill: parent
                                        radius: 12
                                        color: Theme.raisedHigh
                                    }
                                    Column {
                                        x: 12
                                        y: 8
                                        width: parent.width - 24
                                        spacing: 5
                                        Text {
                                            text: tile.glyph
                                            textFormat: Text.PlainText
                                            font: Theme.iconFont(18)
                                            color: Theme.primary
                                            Accessible.ignored: true
                                        }
                                        Text {
                                            objectName: "liveHomeGroupName"
                                            width: parent.width
                                            text: tile.name
                                            textFormat: Text.PlainText
                                            maximumLineCount: 2
                                            wrapMode: Text.Wrap
                                            elide: Text.ElideRight
                                            font.family: Theme.titleSmall.font.family
                                            font.pixelSize: 15 * Theme.textScale
                                            font.weight: Font.Bold
                                            color: Theme.onSurface
                                            Accessible.ignored: true
                                        }
                                        Text {
                                            objectName: "liveHomeGroupCount"
                                            visible: tile.countText.length > 0
                                            width: parent.width
                                            text: tile.countText
                                            textFormat: Text.PlainText
                                            elide: Text.ElideRight
                                            font: Theme.bodySmall.font
                                            color: Theme.mutedText
                                            Accessible.ignored: true
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
            Item {
                width: column.width
                height: root.model.bottomSpace
            }
        }
    }
}
