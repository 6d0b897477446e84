pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Details

// A series' episodes on the TV title page: "Episodes" with the season
// picker above a column of rows that opens with the row before its target
// at the top. From the page the focus reaches the target row; Down on the
// picker jumps to the first row; Up and Down move between rows; the
// previous-direction key returns to the page's buttons (`heroFocus`).
FocusScope {
    id: panel
    property EpisodeStripModel strip: null
    readonly property bool ready: panel.strip !== null && panel.strip.status === EpisodeStripView.Status.ready
    readonly property alias list: rows
    signal heroFocus()

    Row {
        id: header
        width: panel.width
        height: Math.max(title.implicitHeight, picker.implicitHeight)
        visible: panel.ready
        Text {
            id: title
            anchors.verticalCenter: parent.verticalCenter
            width: header.width - picker.width
            text: AppLocalizations.episodes
            textFormat: Text.PlainText
            font.family: Theme.titleLarge.font.family
            font.pointSize: Theme.titleLarge.font.pointSize
            font.weight: Font.DemiBold
            font.letterSpacing: -0.015 * Theme.titleLarge.font.pointSize
            color: Theme.onSurface
        }
        SeasonPickerPill {
            id: picker
            objectName: "tvSeasonPicker"
            anchors.verticalCenter: parent.verticalCenter
            strip: panel.strip
            Keys.onPressed: event => {
                if (event.key !== Qt.Key_Down)
                    return
                event.accepted = true
                if (!event.isAutoRepeat)
                    rows.focusFirst()
            }
            onPicked: {
                // A playlist's season moves the focus to its target row; an
                // Xtream panel keeps it on the picker.
                if (panel.strip?.itemSeries ?? false)
                    Qt.callLater(rows.focusTarget)
            }
        }
    }

    Item {
        anchors.centerIn: parent
        visible: panel.strip !== null && panel.strip.status === EpisodeStripView.Status.loading
        width: 28
        height: 28
        OmbrixCircularProgress { anchors.fill: parent }
    }
    ErrorState {
        anchors.centerIn: parent
        width: panel.width
        visible: panel.strip !== null && (panel.strip.status === EpisodeStripView.Status.failed || panel.strip.status === EpisodeStripView.Status.empty)
        message: panel.strip?.errorMessage ?? ""
        hasRetry: true
        onRetry: panel.strip?.retry()
    }

    ListView {
        id: rows
        objectName: "tvEpisodeList"
        y: header.height + 12
        width: panel.width
        height: panel.height - y
        visible: panel.ready
        spacing: 12
        cacheBuffer: 2000
        clip: true
        model: panel.strip
        keyNavigationEnabled: true
        activeFocusOnTab: true
        highlightFollowsCurrentItem: false
        boundsBehavior: Flickable.StopAtBounds
        readonly property real extent: Math.max(0, rows.contentHeight - rows.height)
        // Focus coming from outside the list lands on the target row.
        property bool enteringFirst: false

        function position() {
            if (!panel.strip || !panel.ready || rows.height <= 0)
                return
            if (panel.strip.takePositioning()) {
                scrollAnimation.stop()
                rows.contentY = panel.strip.targetOffset(rows.extent)
                rows.settling = true
                if (!rows.activeFocus)
                    rows.currentIndex = panel.strip.targetIndex
            }
        }
        // Until the rows are moved, the jump follows the list's length as
        // its rows get laid out.
        property bool settling: false
        onContentHeightChanged: {
            if (rows.settling && panel.strip)
                rows.contentY = panel.strip.targetOffset(rows.extent)
        }
        onMovementStarted: rows.settling = false
        // Down on the picker before the rows exist: the item that had the
        // focus then; the first row takes it after the next frame if the
        // focus is still there and the rows exist by then.
        property Item firstAwaited: null
        Connections {
            target: rows.firstAwaited !== null ? rows.Window.window : null
            function onFrameSwapped() {
                const awaited = rows.firstAwaited
                rows.firstAwaited = null
                if (awaited !== null && rows.Window.activeFocusItem === awaited && rows.count > 0)
                    rows.focusFirst()
            }
        }
        function focusFirst() {
            if (rows.count === 0) {
                rows.firstAwaited = rows.Window.activeFocusItem
                return
            }
            rows.firstAwaited = null
            rows.settling = false
            rows.enteringFirst = true
            scrollAnimation.stop()
            rows.contentY = 0
            rows.currentIndex = 0
            rows.forceActiveFocus(Qt.TabFocusReason)
            rows.enteringFirst = false
        }
        function focusTarget() {
            if (!panel.strip || rows.count === 0)
                return
            rows.currentIndex = panel.strip.targetIndex
            rows.forceActiveFocus(Qt.TabFocusReason)
        }
        onActiveFocusChanged: {
            if (rows.activeFocus && !rows.enteringFirst && panel.strip && !rows.currentItem?.activeFocus)
                rows.currentIndex = panel.strip.targetIndex
        }
        onCurrentIndexChanged: {
            if (!rows.activeFocus || !panel.strip)
                return
            rows.settling = false
            scrollAnimation.to = panel.strip.tvRowOffset(rows.currentIndex, rows.height, rows.extent)
            scrollAnimation.restart()
        }
        onCountChanged: Qt.callLater(rows.position)
        onHeightChanged: Qt.callLater(rows.position)
        Connections {
            target: panel.strip
            function onChanged() { Qt.callLater(rows.position) }
        }
        Component.onCompleted: Qt.callLater(rows.position)
        NumberAnimation {
            id: scrollAnimation
            target: rows
            property: "contentY"
            duration: 200
            easing.type: Easing.OutCubic
        }
        // Up from the first row reaches the picker (a single season shows a
        // label that takes no focus).
        Keys.onUpPressed: event => {
            if (rows.currentIndex > 0) {
                rows.currentIndex -= 1
            } else if (!event.isAutoRepeat && (panel.strip?.seasons.length ?? 0) > 1) {
                picker.forceActiveFocus(Qt.BacktabFocusReason)
            }
        }
        delegate: TvEpisodeRow {
            id: row
            objectName: "tvEpisodeRow"
            width: ListView.view.width
            focus: ListView.isCurrentItem
            cacheWidth: panel.strip ? panel.strip.imageCacheWidth(Screen.devicePixelRatio) : 332
            onPlay: panel.strip?.play(row.index)
            onActions: panel.strip?.showActions(row.index)
            Keys.onPressed: event => row.handle(event, false)
            Keys.onReleased: event => row.handle(event, true)
            function handle(event: KeyEvent, released: bool) {
                if (!panel.strip)
                    return
                const rtl = Qt.application.layoutDirection === Qt.RightToLeft
                const outcome = panel.strip.tvRowKey(row.index, event.key, released, event.isAutoRepeat, rtl)
                if (outcome === EpisodeStripView.RowKey.heroFocus) {
                    event.accepted = true
                    panel.heroFocus()
                } else if (outcome === EpisodeStripView.RowKey.consume) {
                    event.accepted = true
                }
            }
        }
    }
}
