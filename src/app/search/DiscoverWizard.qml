pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Search

// The discover wizard (`model`) in the layer of the page that opened it: a
// black barrier at 55 % and the dialog. A click on the barrier, Escape or the
// remote's back key runs the model's back rule; `closed` tells the page to
// remove the layer. Every control is named after its focus key, so the
// model's focus requests (carried out after a drawn frame) find it; arrow
// keys move to the nearest control in their direction.
FocusScope {
    id: wizard
    objectName: "discoverWizard"
    required property DiscoverWizardModel model
    signal closed()

    // A focus key names the control it focuses ("type.any" is the control
    // "discover.type.any"); every focusable control of the dialog takes part
    // in arrow moves.
    function node(key: string): Item {
        const name = key === "close" ? "discoverClose"
                   : key === "refine" ? "discoverRefineButton"
                   : key.startsWith("result.") ? "discoverCard-" + key.substring(7)
                   : "discover." + key
        return wizard.named(dialog, name)
    }
    function named(item: Item, name: string): Item {
        if (item.objectName === name) return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = wizard.named(item.children[i], name)
            if (found) return found
        }
        return null
    }
    function controls(item: Item, out: list<Item>): list<Item> {
        if (!item.visible) return out
        if (item.activeFocusOnTab && item.enabled) out.push(item)
        for (let i = 0; i < item.children.length; ++i) wizard.controls(item.children[i], out)
        return out
    }
    // The dialog keeps the keyboard, on none of its controls.
    function dropControlFocus() {
        let held = wizard.focusedNode()
        if (held === null) return
        held.focus = false
        frameScope.forceActiveFocus()
    }
    function focusNode(key: string) {
        const item = wizard.node(key)
        if (item && item.visible) item.forceActiveFocus(Qt.TabFocusReason)
    }
    // The dialog's control holding or containing the active focus.
    function focusedNode(): Item {
        const all = wizard.controls(dialog, [])
        let item = wizard.Window.activeFocusItem
        while (item) {
            if (all.indexOf(item) >= 0) return item
            item = item.parent
        }
        return null
    }
    function moveFocus(dx: int, dy: int): bool {
        const from = wizard.focusedNode()
        if (!from) return false
        const a = from.mapToItem(wizard, from.width / 2, from.height / 2)
        let best = null
        let bestScore = 0
        for (const item of wizard.controls(dialog, [])) {
            if (item === from || item.width <= 0) continue
            const b = item.mapToItem(wizard, item.width / 2, item.height / 2)
            const along = (b.x - a.x) * dx + (b.y - a.y) * dy
            if (along <= 1) continue
            const across = Math.abs((b.x - a.x) * dy) + Math.abs((b.y - a.y) * dx)
            const score = along + 2 * across
            if (!best || score < bestScore) {
                best = item
                bestScore = score
            }
        }
        if (!best) return false
        best.forceActiveFocus(Qt.TabFocusReason)
        return true
    }

    anchors.fill: parent
    focus: true
    readonly property QtObject hostWindow: wizard.Window.window
    onHostWindowChanged: wizard.model.attachWindow(wizard.hostWindow)
    Component.onCompleted: wizard.model.attachWindow(wizard.hostWindow)

    Connections {
        target: wizard.model
        function onFocusKey(key: string) { wizard.focusNode(key) }
        function onFocusCleared() { wizard.dropControlFocus() }
        function onCloseRequested() { wizard.closed() }
    }
    BackStep {
        active: wizard.visible && !wizard.model.covered
        onTriggered: wizard.model.back()
    }

    Rectangle {
        objectName: "discoverBarrier"
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.55)
        MouseArea {
            anchors.fill: parent
            onClicked: wizard.model.back()
        }
    }

    Rectangle {
        id: dialog
        objectName: "discoverDialog"
        // The side inset follows the window's width, easing over 100 ms.
        property real inset: wizard.model.sideInset(wizard.width)
        Behavior on inset {
            enabled: !KitStyle.reducedMotion
            NumberAnimation { duration: 100; easing.type: Easing.OutCubic }
        }
        anchors.centerIn: parent
        width: Math.min(wizard.model.dialogMaxWidth, wizard.width - 2 * dialog.inset)
        height: Math.min(720, wizard.height - 48)
        radius: 24
        color: KitStyle.dialogBackground
        border.color: KitStyle.dialogBorder
        border.width: 1
        clip: true

        // Clicks on the dialog's empty parts stay in the dialog.
        MouseArea { anchors.fill: parent }

        FocusScope {
            id: frameScope
            anchors.fill: parent
            focus: true
            Keys.onPressed: (event) => {
                const dx = event.key === Qt.Key_Left ? -1 : event.key === Qt.Key_Right ? 1 : 0
                const dy = event.key === Qt.Key_Up ? -1 : event.key === Qt.Key_Down ? 1 : 0
                if ((dx !== 0 || dy !== 0) && wizard.moveFocus(dx, dy)) event.accepted = true
            }

            Column {
                anchors.fill: parent

                // Header: the mark, the title, the close button.
                Item {
                    id: header
                    width: parent.width
                    height: Math.max(closeButton.height, headerTitle.implicitHeight) + 16
                    OmbrixIcon {
                        id: mark
                        x: 20
                        anchors.verticalCenter: parent.verticalCenter
                        glyph: "\uE412"
                        size: 18
                        color: Theme.primary
                    }
                    Text {
                        id: headerTitle
                        anchors.left: mark.right
                        anchors.leftMargin: 10
                        anchors.right: closeButton.left
                        anchors.verticalCenter: parent.verticalCenter
                        text: wizard.model.showResults ? AppLocalizations.discoverResultsTitle
                                                       : AppLocalizations.discoverTitle
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        lineHeight: 1.3
                        font.pixelSize: (wizard.model.showResults ? 20 : 12) * Theme.textScale
                        font.weight: Font.DemiBold
                        color: wizard.model.showResults ? Theme.text : Theme.mutedText
                    }
                    DiscoverIconAction {
                        id: closeButton
                        objectName: "discoverClose"
                        anchors.right: parent.right
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        glyph: "\uE1B2"
                        label: ""
                        Accessible.name: AppLocalizations.close
                        onActivated: wizard.model.close()
                    }
                }

                // Progress: three bars and "n / 3".
                Item {
                    id: progress
                    visible: !wizard.model.showResults
                    width: parent.width
                    height: visible ? progressText.implicitHeight + 8 : 0
                    Row {
                        x: 20
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 6
                        readonly property real barWidth: (progress.width - 40 - progressText.width - 12 - 12) / 3
                        Repeater {
                            model: 3
                            delegate: Rectangle {
                                required property int index
                                width: parent.barWidth
                                height: 2
                                radius: 4
                                anchors.verticalCenter: parent.verticalCenter
                                color: index < wizard.model.step ? Theme.primary : Theme.hairline
                            }
                        }
                    }
                    Text {
                        id: progressText
                        anchors.right: parent.right
                        anchors.rightMargin: 20
                        anchors.verticalCenter: parent.verticalCenter
                        text: wizard.model.progressText
                        textFormat: Text.PlainText
                        font.pixelSize: 13 * Theme.textScale
                        color: Theme.mutedText
                    }
                }

                // Body: the step, or the results.
                Item {
                    id: body
                    width: parent.width
                    height: parent.height - header.height - progress.height - footer.height

                    Flickable {
                        id: stepScroll
                        objectName: "discoverStepScroll"
                        visible: !wizard.model.showResults
                        anchors.fill: parent
                        clip: true
                        contentWidth: width
                        contentHeight: stepColumn.implicitHeight + 36
                        boundsBehavior: Flickable.StopAtBounds
                        // Each step opens scrolled to its top.
                        readonly property int shownStep: wizard.model.step
                        onShownStepChanged: stepScroll.contentY = 0
                        Column {
                            id: stepColumn
                            x: 20
                            y: 16
                            width: stepScroll.width - 40
                            spacing: 0
                            WizardSectionTitle {
                                text: wizard.model.step === 1 ? AppLocalizations.discoverStepTypeTitle
                                      : wizard.model.step === 2 ? AppLocalizations.discoverStepMoodTitle
                                      : AppLocalizations.discoverStepRefineTitle
                            }
                            Item { width: 1; height: 8 }
                            WizardSectionHelper {
                                text: wizard.model.step === 1 ? AppLocalizations.discoverStepTypeHelper
                                      : wizard.model.step === 2 ? AppLocalizations.discoverStepMoodHelper
                                      : AppLocalizations.discoverStepRefineHelper
                            }
                            Item { width: 1; height: 24 }

                            // Step 1: the type cards.
                            Column {
                                visible: wizard.model.step === 1
                                width: parent.width
                                spacing: 16
                                Repeater {
                                    // Counts, so a changed answer redraws its delegates
                                    // instead of replacing them (and their focus).
                                    model: wizard.model.step === 1 ? 3 : 0
                                    delegate: DiscoverTypeCard {
                                        id: typeCard
                                        required property int index
                                        // A map of the model's list (QVariantList rows have no QML type).
                                        readonly property var modelData: wizard.model.typeCards[index]
                                        objectName: "discover." + modelData.focusKey
                                        width: stepColumn.width
                                        label: modelData.label
                                        glyph: modelData.glyph
                                        selected: modelData.selected
                                        focusKey: modelData.focusKey
                                        onActivated: wizard.model.selectType(modelData.value)
                                    }
                                }
                            }

                            // Step 2: the mood chips.
                            Flow {
                                id: moodFlow
                                visible: wizard.model.step === 2
                                width: parent.width
                                spacing: 10
                                readonly property int perLine: wizard.model.moodColumns(moodFlow.width)
                                readonly property real chipWidth: (moodFlow.width - (moodFlow.perLine - 1) * 10) / moodFlow.perLine
                                Repeater {
                                    model: wizard.model.step === 2 ? wizard.model.moods.length : 0
                                    delegate: DiscoverChoice {
                                        id: chip
                                        required property int index
                                        // A map of the model's list (QVariantList rows have no QML type).
                                        readonly property var modelData: wizard.model.moods[index]
                                        objectName: "discover." + modelData.focusKey
                                        width: moodFlow.chipWidth
                                        label: modelData.label
                                        glyph: modelData.glyph
                                        selected: modelData.selected
                                        focusKey: modelData.focusKey
                                        onActivated: wizard.model.toggleMood(modelData.id)
                                    }
                                }
                            }

                            // Step 3: the refine panels and toggles.
                            Column {
                                visible: wizard.model.step === 3
                                width: parent.width
                                spacing: 24
                                Repeater {
                                    model: wizard.model.step !== 3 ? []
                                           : wizard.model.showRuntime
                                             ? [{ title: AppLocalizations.discoverRefineRuntime, kind: 0, two: true },
                                                { title: AppLocalizations.discoverRefineYear, kind: 1, two: false },
                                                { title: AppLocalizations.discoverRefineLanguage, kind: 2, two: false }]
                                             : [{ title: AppLocalizations.discoverRefineYear, kind: 1, two: false },
                                                { title: AppLocalizations.discoverRefineLanguage, kind: 2, two: false }]
                                    delegate: Column {
                                        id: panel
                                        // A map of the model's list (QVariantList rows have no QML type).
                                        required property var modelData
                                        width: stepColumn.width
                                        spacing: 8
                                        Text {
                                            text: panel.modelData.title
                                            textFormat: Text.PlainText
                                            font.pixelSize: 12 * Theme.textScale
                                            font.bold: true
                                            color: Theme.text
                                        }
                                        Flow {
                                            id: picker
                                            width: panel.width
                                            spacing: 8
                                            // A map of the model's list (QVariantList rows have no QML type).
                                            readonly property var choices: panel.modelData.kind === 0 ? wizard.model.runtimeChoices
                                                   : panel.modelData.kind === 1 ? wizard.model.yearChoices
                                                   : wizard.model.languageChoices
                                            readonly property bool twoPerLine: panel.modelData.two
                                                && wizard.model.pickerTwoPerLine(picker.width)
                                            Repeater {
                                                model: panel.modelData.kind === 0 ? 4 : panel.modelData.kind === 1 ? 3 : 5
                                                delegate: DiscoverChoice {
                                                    id: pick
                                                    required property int index
                                                    // A map of the model's list (QVariantList rows have no QML type).
                                                    readonly property var modelData: picker.choices[index]
                                                    objectName: "discover." + modelData.focusKey
                                                    width: picker.twoPerLine ? (picker.width - 8) / 2 : implicitWidth
                                                    minHeight: 36
                                                    label: modelData.label
                                                    selected: modelData.selected
                                                    focusKey: modelData.focusKey
                                                    onActivated: {
                                                        if (panel.modelData.kind === 0) wizard.model.setRuntime(modelData.value)
                                                        else if (panel.modelData.kind === 1) wizard.model.setYear(modelData.value)
                                                        else wizard.model.setLangOrigin(modelData.value)
                                                    }
                                                }
                                            }
                                        }
                                    }
                                }
                                Column {
                                    width: stepColumn.width
                                    spacing: 16
                                    Repeater {
                                        model: wizard.model.step !== 3 ? [] : [
                                            { key: "toggle.goodOnly", title: AppLocalizations.discoverGoodOnly, hint: AppLocalizations.discoverGoodOnlyHelper },
                                            { key: "toggle.excludeWatched", title: AppLocalizations.discoverExcludeWatched, hint: AppLocalizations.discoverExcludeWatchedHelper },
                                            { key: "toggle.recoBoost", title: AppLocalizations.discoverRecoBoost, hint: AppLocalizations.discoverRecoBoostHelper },
                                            { key: "toggle.excludeAnimation", title: AppLocalizations.discoverExcludeAnimation, hint: AppLocalizations.discoverExcludeAnimationHelper }]
                                        delegate: DiscoverToggleRow {
                                            id: toggleRow
                                            // A map of the model's list (QVariantList rows have no QML type).
                                            required property var modelData
                                            objectName: "discover." + modelData.key
                                            width: stepColumn.width
                                            title: modelData.title
                                            subtitle: modelData.hint
                                            checked: modelData.key === "toggle.goodOnly" ? wizard.model.goodOnly
                                                     : modelData.key === "toggle.excludeWatched" ? wizard.model.excludeWatched
                                                     : modelData.key === "toggle.recoBoost" ? wizard.model.recoBoost
                                                     : wizard.model.excludeAnimation
                                            onToggled: (value) => {
                                                if (modelData.key === "toggle.goodOnly") wizard.model.goodOnly = value
                                                else if (modelData.key === "toggle.excludeWatched") wizard.model.excludeWatched = value
                                                else if (modelData.key === "toggle.recoBoost") wizard.model.recoBoost = value
                                                else wizard.model.excludeAnimation = value
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }

                    DiscoverResults {
                        visible: wizard.model.showResults
                        anchors.fill: parent
                        model: wizard.model
                    }
                }

                // Footer: back and continue (or see results).
                Item {
                    id: footer
                    visible: !wizard.model.showResults
                    width: parent.width
                    height: visible ? 48 + 28 : 0
                    Row {
                        x: 20
                        y: 8
                        width: parent.width - 40
                        spacing: 16
                        DiscoverButton {
                            id: backButton
                            objectName: "discoverBack"
                            visible: wizard.model.step > 1
                            primary: false
                            width: (parent.width - 16) / 2
                            label: AppLocalizations.discoverBack
                            onActivated: wizard.model.goToStep(wizard.model.step - 1)
                        }
                        DiscoverButton {
                            id: nextButton
                            objectName: "discoverNext"
                            width: wizard.model.step > 1 ? (parent.width - 16) / 2 : parent.width
                            label: wizard.model.step === 3 ? AppLocalizations.discoverSeeResults
                                                           : AppLocalizations.discoverContinue
                            onActivated: {
                                if (wizard.model.step === 3) wizard.model.seeResults()
                                else wizard.model.goToStep(wizard.model.step + 1)
                            }
                        }
                    }
                }
            }
        }

        // Every mouse press inside the dialog puts the wizard into pointer
        // mode; the press goes on to the control under it.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            onPressed: (mouse) => {
                wizard.model.pointerPressed()
                mouse.accepted = false
            }
        }
    }
}
