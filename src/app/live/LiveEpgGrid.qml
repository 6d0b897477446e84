import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Live

// The programme guide as a timeline over its model: the 38 px ruler with
// the now line, then one row per channel (channel cell and time area); only
// the rows the list instantiates exist as items. Keys, the horizontal drag
// and its fling, the horizontal wheel, Ctrl + wheel and the pinch go to the
// model; the rows scroll vertically (not while a pinch is under way), and a
// pull past the top refreshes the guide.
//
// It keeps the default component behaviour: on this Qt, bound components
// leave a Loader's inline component unmade ("Cannot instantiate bound
// component outside its creation context"), and the cells showed neither
// their artwork nor their tooltips.
FocusScope {
    id: root
    objectName: "liveEpgGrid"
    // The grid is the focus of the scope its host puts it in (a Loader).
    focus: true
    required property LiveEpgGridModel model
    property bool active: true
    // The host's inner spacing of the scrolling rows; the ruler has none,
    // but its times stay over the rows' times.
    property real padding: 0
    property real topPadding: root.padding
    property real bottomPadding: root.padding
    property real leftPadding: root.padding
    property real rightPadding: root.padding
    // The host's scroll position of the rows, kept under this key of the
    // live scroll offsets so that a grid built again starts where the
    // host's last one was; empty: the grid's own, from the top.
    property string scrollKey: ""
    readonly property bool rightToLeft: Qt.application.layoutDirection === Qt.RightToLeft
    // The shade over programme artwork, in both reading directions; one for
    // every cell.
    readonly property Gradient artworkShade: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0; color: "#E611100F" }
        GradientStop { position: 1; color: "#9911100F" }
    }

    function layoutModel() {
        const width = root.width - root.leftPadding - root.rightPadding
        if (width > 0 && root.height > 0)
            root.model.layout(width, root.height, Theme.textScale)
        root.model.setTopPadding(root.topPadding)
    }
    onLeftPaddingChanged: root.layoutModel()
    onRightPaddingChanged: root.layoutModel()
    onTopPaddingChanged: root.layoutModel()
    onWidthChanged: root.layoutModel()
    onHeightChanged: root.layoutModel()
    onActiveChanged: root.model.active = root.active
    onActiveFocusChanged: root.model.setFocused(root.activeFocus)
    onRightToLeftChanged: root.model.setRightToLeft(root.rightToLeft)
    // The cells ask for their artwork only after the grid's first frame
    // with programmes (see the model's `artworkShown`).
    readonly property QtObject shownIn: root.Window.window
    onShownInChanged: root.model.showArtworkAfterFirstFrame(root.shownIn)
    Component.onCompleted: {
        root.model.active = root.active
        root.model.setRightToLeft(root.rightToLeft)
        root.model.showArtworkAfterFirstFrame(root.shownIn)
        root.layoutModel()
    }
    Connections {
        target: Theme
        function onTextScaleChanged() { root.layoutModel() }
    }
    Connections {
        target: root.model
        function onRevealRequested() {
            list.contentY = root.model.scrollTarget + list.originY - list.topMargin
        }
        function onFocusRequested() { Qt.callLater(() => root.forceActiveFocus()) }
    }

    Keys.onPressed: (event) => {
        event.accepted = root.model.keyEvent(event.key, event.modifiers, event.isAutoRepeat, false)
    }
    Keys.onReleased: (event) => {
        event.accepted = root.model.keyEvent(event.key, event.modifiers, event.isAutoRepeat, true)
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.scaffoldBackground
    }

    Item {
        id: ruler
        objectName: "liveEpgGridRuler"
        width: parent.width
        height: 38
        Item {
            x: root.leftPadding + (root.rightToLeft ? 0 : root.model.channelColumnWidth)
            width: root.model.timeWidth
            height: parent.height
            clip: true
            Repeater {
                model: root.model.rulerLabels
                delegate: Text {
                    required property var modelData  // {x, text} of the model
                    x: root.rightToLeft ? modelData.x - width : modelData.x
                    y: 10
                    text: modelData.text
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    color: Theme.mutedText
                }
            }
            Rectangle {
                objectName: "liveEpgGridRulerNow"
                visible: root.model.nowInRuler
                x: root.rightToLeft ? root.model.timeWidth - root.model.nowX : root.model.nowX
                width: 1
                height: parent.height
                color: Theme.primary
            }
        }
    }

    Text {
        objectName: "liveEpgGridEmpty"
        visible: root.model.empty
        anchors.centerIn: rows
        text: AppLocalizations.noLiveChannels
        textFormat: Text.PlainText
        font: Theme.bodyMedium.font
        color: Theme.mutedText
    }

    Item {
        id: rows
        y: ruler.height
        width: parent.width
        height: parent.height - ruler.height
        visible: !root.model.empty

        PullToRefresh {
            view: list
            onTriggered: root.model.refresh()
        }
        ListView {
            id: list
            objectName: "liveEpgGridRows"
            anchors.fill: parent
            anchors.leftMargin: root.leftPadding
            anchors.rightMargin: root.rightPadding
            topMargin: root.topPadding
            bottomMargin: root.bottomPadding
            model: root.model
            clip: true
            interactive: !root.model.pinching
            boundsBehavior: Flickable.DragOverBounds
            flickableDirection: Flickable.VerticalFlick
            cacheBuffer: 0
            reuseItems: true
            // Offsets count the top padding, as the model's do.
            function report() {
                const offset = list.contentY - list.originY + list.topMargin
                root.model.scrolled(offset, Math.max(0, list.contentHeight + list.topMargin
                                                     + list.bottomMargin - list.height), list.height)
                if (list.restored && root.scrollKey.length > 0)
                    LiveScrollOffsets.record(root.scrollKey, offset)
            }
            // The host's position is taken back before any is recorded.
            property bool restored: false
            Component.onCompleted: {
                const saved = root.scrollKey.length > 0 && LiveScrollOffsets.contains(root.scrollKey)
                const offset = saved ? LiveScrollOffsets.offset(root.scrollKey) : 0
                Qt.callLater(() => {
                    if (saved)
                        list.contentY = offset + list.originY - list.topMargin
                    list.restored = true
                    list.report()
                })
            }
            onContentYChanged: list.report()
            onHeightChanged: list.report()
            onContentHeightChanged: list.report()

            delegate: Item {
                id: row
                required property int index
                required property bool spinner
                required property string title
                required property string logoUrl
                required property string accessibleLabel
                required property bool focused
                required property int rowState
                required property var cells  // the cell maps of the model
                required property var focusedTitle  // the title card map of the model, or empty
                width: list.width
                height: root.model.rowHeight

                // The row's indicators are made only for a row item that
                // shows one, and kept: the list reuses its row items.
                Loader {
                    property bool made: false
                    active: made || row.spinner
                    visible: row.spinner
                    anchors.centerIn: parent
                    onLoaded: made = true
                    sourceComponent: OmbrixCircularProgress {}
                }

                Rectangle {
                    id: channelCell
                    objectName: "liveEpgGridChannel_" + row.index
                    visible: !row.spinner
                    x: root.rightToLeft ? row.width - width : 0
                    width: root.model.channelColumnWidth
                    height: row.height
                    color: row.focused ? Theme.surfaceContainerHigh : Theme.surface
                    Accessible.role: Accessible.Button
                    Accessible.name: row.accessibleLabel

                    Image {
                        id: logo
                        visible: row.logoUrl.length > 0 && status !== Image.Error
                        x: root.model.compact ? (parent.width - width) / 2 : 8
                        y: root.model.compact ? 6 : (parent.height - height) / 2
                        width: root.model.compact ? 32 : 38
                        height: 30
                        source: row.logoUrl.length > 0 ? NetworkImages.source(row.logoUrl) : ""
                        sourceSize.width: 80
                        fillMode: Image.PreserveAspectFit
                        asynchronous: true
                        cache: false
                    }
                    Text {
                        visible: !logo.visible
                        x: logo.x + (logo.width - width) / 2
                        y: logo.y + (logo.height - height) / 2
                        text: Glyphs.tvMinimal
                        font.family: Theme.iconFamily
                        font.pixelSize: 26
                        color: Theme.mutedText
                        textFormat: Text.PlainText
                        Accessible.ignored: true
                    }
                    Text {
                        x: root.model.compact ? 8 : logo.x + logo.width + 10
                        y: root.model.compact ? logo.y + logo.height + 4 : (parent.height - height) / 2
                        width: root.model.compact ? parent.width - 16 : parent.width - x - 8
                        text: row.title
                        textFormat: Text.PlainText
                        renderType: Text.NativeRendering
                        maximumLineCount: 2
                        wrapMode: Text.Wrap
                        elide: Text.ElideRight
                        horizontalAlignment: root.model.compact ? Text.AlignHCenter : Text.AlignLeft
                        font.pixelSize: root.model.compact ? 10 : 13
                        color: Theme.text
                    }
                    MouseArea {
                        anchors.fill: parent
                        acceptedButtons: Qt.LeftButton | Qt.RightButton
                        onPressed: root.model.pressed()
                        onClicked: (mouse) => {
                            if (mouse.button === Qt.RightButton)
                                root.model.longPressChannel(row.index)
                            else
                                root.model.tapChannel(row.index)
                        }
                        onPressAndHold: root.model.longPressChannel(row.index)
                    }
                }

                Item {
                    id: timeArea
                    visible: !row.spinner
                    x: root.rightToLeft ? 0 : root.model.channelColumnWidth
                    width: root.model.timeWidth
                    height: row.height

                    Item {
                        anchors.centerIn: parent
                        width: Math.min(parent.width, 240)
                        height: parent.height
                        visible: row.rowState !== LiveEpgGridModel.RowState.programmes
                        Loader {
                            property bool made: false
                            readonly property bool shown: row.rowState === LiveEpgGridModel.RowState.retry
                            active: made || shown
                            visible: shown
                            anchors.centerIn: parent
                            onLoaded: made = true
                            sourceComponent: OmbrixIconButton {
                                glyph: Glyphs.refreshCw
                                label: AppLocalizations.retry
                                onClicked: root.model.retry()
                            }
                        }
                        Loader {
                            property bool made: false
                            readonly property bool shown: row.rowState === LiveEpgGridModel.RowState.loading
                            active: made || shown
                            visible: shown
                            anchors.centerIn: parent
                            onLoaded: made = true
                            sourceComponent: OmbrixLinearProgress { width: 72 }
                        }
                        Loader {
                            property bool made: false
                            readonly property bool shown: row.rowState === LiveEpgGridModel.RowState.noPrograms
                            active: made || shown
                            visible: shown
                            anchors.centerIn: parent
                            width: parent.width
                            onLoaded: made = true
                            sourceComponent: Text {
                                text: AppLocalizations.noProgramsAvailable
                                textFormat: Text.PlainText
                                horizontalAlignment: Text.AlignHCenter
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                font.pixelSize: 12
                                color: Theme.mutedText
                            }
                        }
                    }

                    // Cells keep their items while the window pans and are
                    // refilled when the row item shows another channel.
                    LiveEpgGridRowCells {
                        id: rowCells
                        cells: row.cells
                    }
                    Repeater {
                        model: rowCells
                        delegate: Rectangle {
                            id: cell
                            required property LiveEpgGridCell programme
                            readonly property bool artwork: programme.artworkUrl.length > 0
                            objectName: programme.spare ? "" : "liveEpgGridCell_" + row.index + "_" + programme.slot
                            visible: !programme.spare
                            x: programme.x
                            y: 5
                            width: programme.width
                            height: row.height - 10
                            radius: 7
                            antialiasing: true
                            color: programme.onAir ? Theme.surfaceContainerHigh : Theme.card
                            border.width: programme.selected ? 2 : 1
                            border.color: programme.selected ? Theme.primary
                                          : programme.onAir ? Theme.primary : Theme.hairline
                            Accessible.role: Accessible.Button
                            Accessible.name: programme.accessibleLabel
                            Accessible.selected: programme.selected

                            // Always there and only shown with artwork: the cell
                            // items pass from programme to programme as rows
                            // scroll, so nothing is made or destroyed on the way.
                            Image {
                                objectName: "liveEpgGridCellArtwork"
                                visible: cell.artwork
                                anchors.fill: parent
                                source: NetworkImages.source(cell.artwork && root.model.artworkShown
                                                             ? cell.programme.artworkUrl : "")
                                sourceSize.width: 480
                                fillMode: Image.PreserveAspectCrop
                                asynchronous: true
                                cache: false
                            }
                            Rectangle {
                                visible: cell.artwork
                                anchors.fill: parent
                                gradient: root.artworkShade
                            }
                            Column {
                                visible: cell.programme.showTitle
                                x: cell.programme.padding
                                width: cell.width - 2 * cell.programme.padding
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 5
                                Text {
                                    width: parent.width
                                    text: cell.programme.title
                                    textFormat: Text.PlainText
                                    renderType: Text.NativeRendering
                                    elide: Text.ElideRight
                                    font.pixelSize: 13
                                    font.weight: Font.DemiBold
                                    color: cell.artwork ? "white" : Theme.text
                                }
                                Text {
                                    width: parent.width
                                    visible: cell.programme.showTime
                                    text: cell.programme.showTime ? cell.programme.timeText : ""
                                    textFormat: Text.PlainText
                                    renderType: Text.NativeRendering
                                    elide: Text.ElideRight
                                    font.pixelSize: 11
                                    color: cell.artwork ? "#E5E0DA" : Theme.mutedText
                                }
                            }
                            MouseArea {
                                id: cellPointer
                                anchors.fill: parent
                                hoverEnabled: true
                                acceptedButtons: Qt.LeftButton | Qt.RightButton
                                onPressed: root.model.pressed()
                                onClicked: (mouse) => {
                                    if (mouse.button === Qt.RightButton)
                                        root.model.longPressCell(row.index)
                                    else
                                        root.model.tapCell(row.index, cell.programme.slot)
                                }
                                onPressAndHold: root.model.longPressCell(row.index)
                            }
                            Loader {
                                active: cellPointer.containsMouse
                                sourceComponent: OmbrixToolTip {
                                    shown: cellPointer.containsMouse && !cellPointer.pressed
                                    text: cell.programme.tooltip
                                }
                            }
                        }
                    }

                    Rectangle {
                        visible: root.model.nowInRows
                        x: root.rightToLeft ? root.model.timeWidth - root.model.nowX : root.model.nowX
                        width: 1
                        height: parent.height
                        color: Theme.primary
                    }

                    // The focused title card exists only on the row that shows one.
                    Loader {
                        active: row.focusedTitle.title !== undefined
                        sourceComponent: Rectangle {
                            objectName: "epg-focused-title"
                            x: row.focusedTitle.x ?? 0
                            y: 5
                            width: row.focusedTitle.width ?? 0
                            height: card.implicitHeight + 16
                            radius: 7
                            color: Theme.surfaceContainerHighest
                            border.width: 1.5
                            border.color: Theme.primary
                            Accessible.ignored: true
                            Column {
                                id: card
                                x: 11
                                y: 8
                                width: parent.width - 22
                                spacing: 4
                                Text {
                                    objectName: "epg-focused-title-text"
                                    width: parent.width
                                    text: row.focusedTitle.title ?? ""
                                    textFormat: Text.PlainText
                                    wrapMode: Text.Wrap
                                    maximumLineCount: 2
                                    elide: Text.ElideRight
                                    font.pixelSize: 13
                                    font.weight: Font.DemiBold
                                    color: Theme.text
                                }
                                Text {
                                    width: parent.width
                                    text: row.focusedTitle.timeText ?? ""
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    font.pixelSize: 11
                                    color: Theme.mutedText
                                }
                            }
                        }
                    }
                }

                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: Theme.hairline
                }
            }
        }
    }

    // The horizontal wheel (touchpad, tilt wheel, Shift + wheel) pans the
    // window and Ctrl + wheel zooms at the pointer; the vertical wheel goes
    // on to the rows.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        onWheel: (wheel) => {
            const shift = (wheel.modifiers & Qt.ShiftModifier) !== 0
            const pixels = wheel.pixelDelta.x !== 0 || wheel.pixelDelta.y !== 0
            let dx = pixels ? wheel.pixelDelta.x : wheel.angleDelta.x / 120 * 50
            let dy = pixels ? wheel.pixelDelta.y : wheel.angleDelta.y / 120 * 50
            if (shift && dx === 0) {
                dx = dy
                dy = 0
            }
            wheel.accepted = root.model.wheel(-dx, dy, (wheel.modifiers & Qt.ControlModifier) !== 0,
                                              wheel.x)
        }
    }
    DragHandler {
        id: drag
        target: null
        yAxis.enabled: false
        property real lastX: 0
        onActiveChanged: {
            if (drag.active) {
                drag.lastX = 0
                root.model.dragStarted()
            } else {
                root.model.dragEnded(drag.centroid.velocity.x)
            }
        }
        onTranslationChanged: {
            root.model.dragUpdated(drag.translation.x - drag.lastX)
            drag.lastX = drag.translation.x
        }
    }
    PinchHandler {
        id: pinch
        target: null
        onActiveChanged: {
            if (pinch.active)
                root.model.pinchStarted(pinch.centroid.position.x)
            else
                root.model.pinchFinished()
        }
        onActiveScaleChanged: root.model.pinchUpdated(pinch.activeScale, pinch.centroid.position.x)
    }
}
