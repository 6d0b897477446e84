pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Sources

// The category picker of the sources page: the title and description, then
// the source choice (two or more sources with categories), the type tabs,
// the section header with its bulk action and one switch row per category.
// On the desktop the choice, tabs and header stay above the scrolling rows;
// in TV mode they scroll with them and every row is a focus stop. The sheet
// starts at 70 % of the window's height and its handle drags it between
// 40 % and 90 %; dragged to the bottom it closes. Each opening makes its
// model afresh over `appContent` (`given` is a test's or a screenshot's).
OmbrixBottomSheet {
    id: sheet
    objectName: "categoryPickerSheet"
    property AppContent appContent: null
    // A page made by a test or a screenshot: the model runs on its container.
    property SourcesPageModel page: null
    property CategoryPickerModel given: null
    property CategoryPickerModel made: null
    readonly property CategoryPickerModel model: sheet.given ?? sheet.made
    readonly property bool tv: FocusToolkit.tv
    readonly property bool hasContent: sheet.model !== null && sheet.model.view === CategoryPickerModel.Content

    useKit: true
    scrollControlled: true
    showDragHandle: false
    topRadius: 16
    sheetColor: Theme.surfaceContainer
    onAboutToShow: {
        extent.restart()
        if (!sheet.given && !sheet.made)
            sheet.made = madeModel.createObject(sheet, { content: sheet.appContent, page: sheet.page }) as CategoryPickerModel
    }
    onOpened: {
        sheet.wantsFirstFocus = true
        Qt.callLater(sheet.focusFirst)
    }
    onClosed: {
        sheet.wantsFirstFocus = false
        if (sheet.model) sheet.model.closed()
        if (sheet.made) {
            sheet.made.destroy()
            sheet.made = null
        }
    }

    // The choice, tabs and header: above the list, or its header in TV mode.
    readonly property PickerControls controls: fixedControls
    // The first focus, once the controls exist: the source choice when
    // shown, else the current tab.
    property bool wantsFirstFocus: false
    onControlsChanged: if (sheet.wantsFirstFocus) Qt.callLater(sheet.focusFirst)
    onHasContentChanged: if (sheet.wantsFirstFocus) Qt.callLater(sheet.focusFirst)
    function focusFirst() {
        if (!sheet.wantsFirstFocus || !sheet.hasContent || !sheet.controls) return
        sheet.wantsFirstFocus = false
        sheet.controls.focusFirst()
    }
    // The first row (in TV mode with the controls above it) at the top.
    function toListStart() {
        list.positionViewAtBeginning()
        list.contentY = -list.topMargin
    }
    function focusList() {
        sheet.focusRow(Math.max(0, list.currentIndex))
    }
    function focusRow(index: int) {
        if (index < 0 || index >= list.count) return
        list.currentIndex = index
        list.positionViewAtIndex(index, ListView.Contain)
        if (list.currentItem) list.currentItem.forceActiveFocus(Qt.TabFocusReason)
    }

    Component {
        id: madeModel
        CategoryPickerModel {}
    }
    DraggableSheetExtent {
        id: extent
        initial: 0.7
        minimum: 0.4
        maximum: 0.9
        onDismissRequested: sheet.close()
    }
    Connections {
        target: sheet.model
        function onListRestarted() { sheet.toListStart() }
    }

    // The source choice, the type tabs and the section header.
    component PickerControls: Column {
        id: controls
        spacing: 12
        bottomPadding: 8

        function focusHeader() {
            if (sheet.tv) header.forceActiveFocus(Qt.TabFocusReason)
            else bulkButton.forceActiveFocus(Qt.TabFocusReason)
        }
        function focusTab() {
            const tab = tabRepeater.itemAt(sheet.model.tabIndex) as Item
            if (tab) tab.forceActiveFocus(Qt.TabFocusReason)
        }
        // The tabs are made anew with every choice: the chosen one keeps
        // the focus.
        function chooseTab(index: int) {
            const focused = tabRepeater.itemAt(index) as Item
            const hadFocus = focused !== null && focused.activeFocus
            sheet.model.selectType(index)
            if (hadFocus) Qt.callLater(controls.focusTab)
        }
        function focusFirst() {
            if (sourceRow.visible) sourceBox.forceActiveFocus(Qt.TabFocusReason)
            else controls.focusTab()
        }

        SettingsDropdownRow {
            id: sourceRow
            objectName: "categoryPickerSourceRow"
            width: controls.width
            visible: sheet.model !== null && sheet.model.showSourceChoice
            title: AppLocalizations.sources
            revealOnFocus: sheet.tv
            ComboBox {
                id: sourceBox
                objectName: "categoryPickerSource"
                anchors.verticalCenter: parent.verticalCenter
                flat: true
                focus: true
                model: sheet.model ? sheet.model.sourceNames : []
                currentIndex: sheet.model ? sheet.model.sourceIndex : -1
                font.pixelSize: 13
                implicitWidth: 160
                onActivated: (index) => sheet.model.selectSource(index)
                contentItem: Text {
                    verticalAlignment: Text.AlignVCenter
                    leftPadding: 12
                    rightPadding: sourceBox.indicator ? sourceBox.indicator.width : 0
                    text: sourceBox.displayText
                    textFormat: Text.PlainText
                    color: Theme.text
                    font.pixelSize: 13
                    elide: Text.ElideRight
                }
                // Down leaves the closed choice for the current tab (Space or
                // Enter opens the list, where Down moves in it).
                Keys.onDownPressed: (event) => {
                    if (sourceBox.popup.visible) event.accepted = false
                    else controls.focusTab()
                }
            }
        }

        RowLayout {
            objectName: "categoryPickerTabs"
            x: 16
            width: controls.width - 32
            spacing: 8
            Repeater {
                id: tabRepeater
                model: sheet.model ? sheet.model.tabs : []
                delegate: Rectangle {
                    id: tab
                    // A {title, hiddenText, glyph, selected} map.
                    required property var modelData
                    required property int index
                    objectName: "categoryPickerTab-" + tab.index
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    implicitHeight: Math.max(56, tabText.implicitHeight + 16)
                    radius: 10
                    color: tab.modelData.selected ? Theme.primaryContainer : Theme.card
                    border.width: 1
                    border.color: tab.modelData.selected ? Theme.primary : Theme.hairline
                    activeFocusOnTab: true
                    Accessible.role: Accessible.Button
                    Accessible.name: tab.modelData.title
                    Accessible.selected: tab.modelData.selected
                    Behavior on color {
                        enabled: !KitStyle.reducedMotion
                        ColorAnimation { duration: 160; easing.type: Easing.OutCubic }
                    }
                    Keys.onReturnPressed: controls.chooseTab(tab.index)
                    Keys.onEnterPressed: controls.chooseTab(tab.index)
                    Keys.onSpacePressed: controls.chooseTab(tab.index)
                    Keys.onLeftPressed: (event) => {
                        const prev = tabRepeater.itemAt(tab.index - 1) as Item
                        if (prev) prev.forceActiveFocus(Qt.TabFocusReason); else event.accepted = false
                    }
                    Keys.onRightPressed: (event) => {
                        const next = tabRepeater.itemAt(tab.index + 1) as Item
                        if (next) next.forceActiveFocus(Qt.TabFocusReason); else event.accepted = false
                    }
                    Keys.onUpPressed: (event) => {
                        if (sourceRow.visible) sourceBox.forceActiveFocus(Qt.TabFocusReason); else event.accepted = false
                    }
                    Keys.onDownPressed: sheet.tv ? header.forceActiveFocus(Qt.TabFocusReason) : sheet.focusList()
                    onActiveFocusChanged: if (tab.activeFocus) FocusToolkit.ensureVerticalFocusVisible(tab, 0.15)
                    TapHandler { onTapped: controls.chooseTab(tab.index) }
                    FocusRing {
                        visible: tab.activeFocus
                        anchors.fill: parent
                        cornerRadius: tab.radius
                    }
                    Column {
                        id: tabText
                        anchors.centerIn: parent
                        width: parent.width - 16
                        spacing: 2
                        Text {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: tab.modelData.title
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font: Theme.labelLarge.font
                            color: tab.modelData.selected ? Theme.onPrimaryContainer : Theme.text
                        }
                        Text {
                            objectName: "categoryPickerTabHidden"
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: tab.modelData.hiddenText
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font: Theme.labelSmall.font
                            color: tab.modelData.selected ? Theme.onPrimaryContainer : Theme.mutedText
                            opacity: tab.modelData.selected ? 0.75 : 1
                        }
                    }
                }
            }
        }

        // The section header; in TV mode the header itself is the focus
        // stop whose select runs the bulk action.
        FocusScope {
            id: header
            objectName: "categoryPickerHeader"
            x: 16
            width: controls.width - 32
            implicitHeight: headerRow.implicitHeight + 8
            activeFocusOnTab: sheet.tv
            Keys.onReturnPressed: sheet.model.toggleAll()
            Keys.onEnterPressed: sheet.model.toggleAll()
            Keys.onSpacePressed: sheet.model.toggleAll()
            Keys.onUpPressed: controls.focusTab()
            Keys.onDownPressed: sheet.focusList()
            onActiveFocusChanged: if (header.activeFocus) FocusToolkit.ensureVerticalFocusVisible(header, 0.15)
            FocusRing {
                visible: header.activeFocus
                anchors.fill: parent
                cornerRadius: 8
            }
            RowLayout {
                id: headerRow
                anchors.verticalCenter: parent.verticalCenter
                x: 4
                width: parent.width - 8
                spacing: 8
                OmbrixIcon {
                    glyph: sheet.model ? sheet.model.headerGlyph : ""
                    size: 20
                    color: Theme.primary
                }
                Text {
                    objectName: "categoryPickerHeaderTitle"
                    text: sheet.model ? sheet.model.headerTitle : ""
                    textFormat: Text.PlainText
                    font.family: Theme.titleSmall.font.family
                    font.pointSize: Theme.titleSmall.font.pointSize
                    font.bold: true
                    color: Theme.primary
                }
                Text {
                    objectName: "categoryPickerHeaderCount"
                    Layout.fillWidth: true
                    text: sheet.model ? sheet.model.headerHiddenText : ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: Theme.bodySmall.font
                    color: Theme.mutedText
                }
                OmbrixTextButton {
                    id: bulkButton
                    objectName: "categoryPickerBulk"
                    accent: true
                    focusPolicy: sheet.tv ? Qt.NoFocus : Qt.StrongFocus
                    enabled: sheet.model !== null && !sheet.model.headerBusy
                    text: sheet.model ? sheet.model.headerActionText : ""
                    // While busy the label keeps its place, unseen, under the spinner.
                    foreground: sheet.model && sheet.model.headerBusy ? "transparent" : Theme.primary
                    onClicked: sheet.model.toggleAll()
                    Keys.onDownPressed: sheet.focusList()
                    OmbrixCircularProgress {
                        anchors.centerIn: parent
                        width: 20
                        height: 20
                        strokeWidth: 2
                        visible: sheet.model !== null && sheet.model.headerBusy
                    }
                }
            }
        }
    }

    // A category: its eye (a spinner while its write runs), its name (muted
    // and struck through while hidden) and the switch, on while hidden. The
    // row is the focus stop; a held select key toggles it once.
    component CategoryRow: Item {
        id: row
        required property int index
        required property string categoryId
        required property string name
        required property bool hidden
        required property bool pending
        objectName: "categoryPickerRow-" + row.categoryId
        width: ListView.view ? ListView.view.width : 0
        implicitHeight: tile.implicitHeight
        activeFocusOnTab: true
        Accessible.role: Accessible.CheckBox
        Accessible.name: row.name
        Accessible.checkable: true
        Accessible.checked: row.hidden
        Keys.onUpPressed: {
            if (row.index > 0) sheet.focusRow(row.index - 1)
            else if (sheet.controls) sheet.controls.focusHeader()
        }
        Keys.onDownPressed: sheet.focusRow(row.index + 1)
        Keys.onPressed: (event) => {
            const select = event.key === Qt.Key_Return || event.key === Qt.Key_Enter
                         || event.key === Qt.Key_Space || event.key === Qt.Key_Select
            event.accepted = select
            if (select && !event.isAutoRepeat && !row.pending) sheet.model.toggleRow(row.index)
        }
        FocusRing {
            visible: row.activeFocus
            anchors.fill: parent
            anchors.margins: 2
            cornerRadius: 12
        }
        OmbrixSwitchListTile {
            id: tile
            width: parent.width
            focusPolicy: Qt.NoFocus
            title: row.name
            checked: row.hidden
            enabled: !row.pending
            onChangeRequested: sheet.model.toggleRow(row.index)
            contentItem: Row {
                spacing: tile.spacing
                Item {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 24 * Theme.textScale
                    height: 24 * Theme.textScale
                    OmbrixCircularProgress {
                        objectName: "categoryPickerRowSpinner"
                        anchors.fill: parent
                        strokeWidth: 2
                        visible: row.pending
                    }
                    MorphVisibilityIcon {
                        objectName: "categoryPickerEye"
                        anchors.centerIn: parent
                        visible: !row.pending
                        hidden: row.hidden
                        size: 24
                        color: row.hidden ? Theme.mutedText : Theme.text
                    }
                }
                Text {
                    objectName: "categoryPickerRowName"
                    anchors.verticalCenter: parent.verticalCenter
                    width: tile.availableWidth - tile.indicator.width - 2 * tile.spacing - 24 * Theme.textScale
                    text: row.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.family: Theme.bodyLarge.font.family
                    font.pointSize: Theme.bodyLarge.font.pointSize
                    font.strikeout: row.hidden
                    color: row.hidden ? Theme.mutedText : Theme.text
                }
            }
        }
    }

    Item {
        width: sheet.width
        implicitHeight: sheet.available * extent.fraction
        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            DraggableSheetHandle {
                objectName: "categoryPickerHandle"
                Layout.fillWidth: true
                extent: extent
                available: sheet.available
            }
            Text {
                objectName: "categoryPickerTitle"
                Layout.fillWidth: true
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                text: AppLocalizations.hideCategories
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: Theme.titleLarge.font.family
                font.pointSize: Theme.titleLarge.font.pointSize
                font.bold: true
                color: Theme.text
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Text {
                objectName: "categoryPickerDescription"
                Layout.fillWidth: true
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                Layout.topMargin: 4
                Layout.bottomMargin: 12
                text: AppLocalizations.hiddenCategoriesDescription
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.bodySmall.font
                color: Theme.mutedText
            }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                readonly property int view: sheet.model ? sheet.model.view : CategoryPickerModel.Loading

                LoadingState {
                    objectName: "categoryPickerLoading"
                    anchors.fill: parent
                    visible: parent.view === CategoryPickerModel.Loading
                    compact: true
                    title: AppLocalizations.loading
                    subtitle: AppLocalizations.hideCategories
                }
                ErrorState {
                    objectName: "categoryPickerError"
                    anchors.fill: parent
                    visible: parent.view === CategoryPickerModel.Error
                    message: sheet.model ? sheet.model.errorText : ""
                    hasRetry: true
                    onRetry: sheet.model.retry()
                }
                Text {
                    objectName: "categoryPickerEmpty"
                    anchors.centerIn: parent
                    visible: parent.view === CategoryPickerModel.Empty
                    text: AppLocalizations.noCategoriesFound
                    textFormat: Text.PlainText
                    font: Theme.bodyLarge.font
                    color: Theme.mutedText
                }

                // The body never takes the focus itself. On the desktop the
                // controls stay above the rows; in TV mode they sit in the
                // list's top margin and scroll away with it.
                FocusScope {
                    anchors.fill: parent
                    visible: sheet.hasContent
                    clip: true
                    PickerControls {
                        id: fixedControls
                        z: 1
                        width: parent.width
                        y: sheet.tv ? -(list.contentY + list.topMargin) : 0
                        onActiveFocusChanged: if (fixedControls.activeFocus && sheet.tv) sheet.toListStart()
                    }
                    ListView {
                        id: list
                        objectName: "categoryPickerList"
                        anchors.fill: parent
                        anchors.topMargin: sheet.tv ? 0 : fixedControls.height
                        topMargin: sheet.tv ? fixedControls.height : 0
                        onTopMarginChanged: Qt.callLater(sheet.toListStart)
                        onModelChanged: Qt.callLater(sheet.toListStart)
                        clip: true
                        focus: true
                        boundsBehavior: Flickable.StopAtBounds
                        reuseItems: true
                        cacheBuffer: 240
                        model: sheet.hasContent ? sheet.model.rows : null
                        delegate: CategoryRow {}
                        ScrollIndicator.vertical: ScrollIndicator {}
                    }
                }
            }
        }
    }
}
