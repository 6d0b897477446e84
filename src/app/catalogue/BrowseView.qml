import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Catalogue

// The filtered grid of a films or series tab: the host's filter header
// (`leading`), the way back to the categories, the title, the count and the
// sort selector, the resume rail while it shows, then the poster grid
// growing page by page while scrolled. Arrow up from a first-row card goes
// to the sort selector (the back button without one), on TV to the rail
// when it shows; up from the back button to the host's filter header. The
// focus targets are the host's `focusController` (the view's own without
// one). When a new list drops the focused card, focus goes after the frame
// to the card now at its index, or to the header when none is left, unless
// the person has put it elsewhere meanwhile.
PosterGrid {
    id: root
    required property BrowseViewModel model
    property Component leading: null
    property TvCatalogueFocusController focusController: ownFocus
    readonly property bool tv: FocusToolkit.tv
    readonly property bool wide: root.width >= 640 && root.model.hasSort
    readonly property Item headerFocus: root.headerItem ? (root.model.hasSort ? root.headerItem.sortItem : root.headerItem.backItem) : null
    signal leaveRequested()

    TvCatalogueFocusController { id: ownFocus }
    // The header's back button and rail are the controller's targets.
    function registerNodes() {
        root.focusController.clearFilterNode = root.headerItem ? root.headerItem.backItem : null
        root.focusController.resumeRailNode = root.headerItem ? root.headerItem.resumeItem : null
    }
    onHeaderItemChanged: root.registerNodes()
    onFocusControllerChanged: root.registerNodes()
    Component.onCompleted: root.registerNodes()

    // The header grows after the first layout (the rail arrives with the
    // cards): a view at its top stays at its top.
    property real shownOriginY: 0
    onOriginYChanged: {
        if (!root.moving && root.contentY <= root.shownOriginY + 1) root.contentY = root.originY
        root.shownOriginY = root.originY
    }

    cards: root.model.cards
    spacing: root.tv ? 16 : 12
    sidePadding: Responsive.horizontalPadding(root.width)
    // A wider window widens the inset: the cards start at the new one.
    onLeftMarginChanged: root.contentX = -root.leftMargin
    onNearEnd: if (root.model.hasMore) root.model.loadMore()

    function focusHeader() {
        if (root.headerFocus) {
            root.headerFocus.forceActiveFocus(Qt.OtherFocusReason)
            root.positionViewAtBeginning()
        }
    }
    // The rail's last focused card, else its first; else the header.
    function focusResume(): bool {
        if (root.focusController.focusResumeRail()) return true
        root.focusHeader()
        return root.headerFocus !== null
    }
    // The card's own view when it had focus and is still shown, else the
    // grid's card at that index.
    function refocusCard(index: int) {
        if (!root.model.refocusWanted(root, root.headerItem)) return
        const node = root.model.cardNode(index)
        if (node) node.forceActiveFocus(Qt.OtherFocusReason)
        else root.focusCard(index)
    }
    Connections {
        target: root.model
        function onHeaderUp() { root.focusHeader() }
        function onFocusHeader() {
            Qt.callLater(() => {
                if (root.model.refocusWanted(root, root.headerItem)) root.focusHeader()
            })
        }
        function onFocusResume() { root.focusResume() }
        function onFocusCard(index: int) { Qt.callLater(() => root.refocusCard(index)) }
        function onBackRequested() { root.positionViewAtBeginning(); root.leaveRequested() }
    }
    onCardFocused: (index, card) => root.model.cardFocused(index, card)
    onCardFocusLost: (index) => { if (root.model.focusedCard() === index) root.model.cardFocused(-1) }

    header: FocusScope {
        id: head
        property alias sortItem: sort
        property alias backItem: back
        property alias resumeItem: resume
        width: root.width - 2 * root.sidePadding
        height: column.implicitHeight + 12
        Column {
            id: column
            width: parent.width
            spacing: 12
            Loader {
                width: parent.width
                sourceComponent: root.leading
                active: root.leading !== null
            }
            TvBrowseBackButton {
                id: back
                objectName: "browseBack"
                label: AppLocalizations.allCategories
                onPressed: root.model.back()
                onUp: {
                    root.positionViewAtBeginning()
                    root.focusController.focusAboveClearFilter()
                }
                KeyNavigation.down: sort.visible ? sort : null
            }
            Item {
                id: titleBlock
                width: parent.width
                height: root.wide ? Math.max(titleColumn.implicitHeight, sort.height)
                                  : titleColumn.implicitHeight
                Column {
                    id: titleColumn
                    width: root.wide ? parent.width - sort.width - 24 : parent.width
                    anchors.bottom: root.wide ? parent.bottom : undefined
                    spacing: root.wide ? 4 : 8
                    Text {
                        objectName: "browseTitle"
                        width: parent.width
                        text: root.model.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font: Theme.headlineSmall.font
                        color: Theme.text
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Item {
                        width: parent.width
                        height: Math.max(count.implicitHeight, root.wide ? 0 : (sort.visible ? sort.height : 0))
                        visible: count.text.length > 0 || (!root.wide && sort.visible)
                        Text {
                            id: count
                            objectName: "browseCount"
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - (root.wide || !sort.visible ? 0 : sort.width + 12)
                            text: root.model.countText
                            textFormat: Text.PlainText
                            font: Theme.bodyMedium.font
                            color: Theme.mutedText
                        }
                    }
                }
                ContentSortSelector {
                    id: sort
                    objectName: "browseSort"
                    model: root.model.sort
                    visible: root.model.hasSort
                    ensureVisibleOnFocus: root.model.sortEnsuresVisible
                    width: root.wide ? (root.tv ? 270 : 220) : Math.max(0, Math.min(220, 0.62 * parent.width))
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    KeyNavigation.up: back
                    Keys.onDownPressed: (event) => {
                        event.accepted = root.model.hasResume ? root.focusResume() : root.focusCard(0)
                    }
                }
            }
            // The resume rail, edge to edge: down goes to the grid, up to
            // the header.
            FocusScope {
                id: resume
                objectName: "browseResume"
                x: -root.sidePadding
                width: root.width
                height: resumeRow.item ? resumeRow.item.implicitHeight : 0
                visible: root.model.hasResume
                Keys.onDownPressed: (event) => { event.accepted = root.focusCard(0) }
                Keys.onUpPressed: (event) => {
                    root.focusHeader()
                    event.accepted = true
                }
                Loader {
                    id: resumeRow
                    width: parent.width
                    active: root.model.hasResume && root.model.resume !== null
                    focus: true
                    sourceComponent: ContinueWatchingRow {
                        width: resume.width
                        row: root.model.resume as ContinueWatchingRowModel
                    }
                }
                Connections {
                    target: resume.Window.window
                    function onActiveFocusItemChanged() {
                        if (resume.activeFocus) root.focusController.rememberResume(resume.Window.activeFocusItem)
                    }
                }
            }
            Item {
                width: parent.width
                height: Math.max(240, root.height - column.y - titleBlock.y - titleBlock.height - 40)
                visible: root.model.kind !== BrowseViewState.Kind.grid
                SkeletonCatalogueList {
                    anchors.fill: parent
                    visible: root.model.kind === BrowseViewState.Kind.loading
                }
                ErrorState {
                    anchors.centerIn: parent
                    visible: root.model.kind === BrowseViewState.Kind.failed
                    message: AppLocalizations.errorGenericRetryHint
                    hasRetry: true
                    onRetry: root.model.retry()
                }
                Column {
                    objectName: "browseNoResults"
                    anchors.centerIn: parent
                    visible: root.model.kind === BrowseViewState.Kind.empty
                    spacing: 12
                    OmbrixIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        glyph: Glyphs.filter
                        size: 40
                        color: Theme.mutedText
                    }
                    Text {
                        text: AppLocalizations.noResultsMatchFilters
                        textFormat: Text.PlainText
                        font: Theme.bodyLarge.font
                        color: Theme.mutedText
                    }
                }
            }
        }
    }
    footer: Item {
        width: root.width - 2 * root.sidePadding
        height: (progress.visible ? 56 : 0) + 16
        OmbrixCircularProgress {
            id: progress
            objectName: "browseMore"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 16
            visible: root.model.hasMore
        }
    }
}
