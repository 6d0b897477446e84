pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.SmartSearch

// The request bar: the mark (or the assistant's slot), the field, the
// microphone when dictation is offered, the submit or cancel button. All
// state is the page model's.
SmartInputSurface {
    id: root
    objectName: "smart-search-composer"
    required property SmartSearchPageModel model
    readonly property real direction: root.model.rightToLeft ? -1 : 1
    readonly property Item slot: slotBox
    readonly property Item field: field
    readonly property Item action: actionFocus
    dark: root.model.dark
    active: root.model.busy
    implicitHeight: 62

    function focusField() { field.forceActiveFocus() }
    function focusAction() { actionFocus.forceActiveFocus() }

    Row {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 8
        anchors.topMargin: 7
        anchors.bottomMargin: 7
        spacing: 0
        layoutDirection: root.model.rightToLeft ? Qt.RightToLeft : Qt.LeftToRight

        Item {
            id: lead
            width: root.model.composerSlotShown ? root.model.composerAvatarSize : 24
            height: row.height
            HoverHandler { id: leadHover }
            TapHandler { onTapped: leadTip.shown = !leadTip.shown }
            Item {
                id: slotBox
                objectName: "smartComposerSlot"
                visible: root.model.composerSlotShown
                width: root.model.composerAvatarSize
                height: width
                anchors.verticalCenter: parent.verticalCenter
            }
            SmartMark {
                visible: !root.model.composerSlotShown
                width: 24; height: 24
                anchors.verticalCenter: parent.verticalCenter
                dark: root.model.dark
            }
            OmbrixToolTip {
                id: leadTip
                objectName: "smartComposerTooltip"
                text: root.model.tooltip
                shown: leadHover.hovered
            }
        }
        Item { width: 12; height: 1 }
        Item {
            id: fieldBox
            width: row.width - lead.width - 12 - 8 - (mic.visible ? mic.width : 0) - actionFocus.width
            height: row.height
            Text {
                visible: root.model.busy
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                text: root.model.text
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Theme.bodyLarge.font
                color: root.model.palette.foreground
            }
            TvTextField {
                id: field
                objectName: "smartSearchField"
                visible: !root.model.busy
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                borderless: true
                hint: root.model.hint
                capitalization: "none"
                textInputAction: "search"
                autofocus: root.model.tv
                font: Theme.bodyLarge.font
                text: root.model.text
                onChanged: (text) => root.model.edit(text)
                onSubmitted: root.model.submit()
                onActiveFocusChanged: if (field.activeFocus) root.model.lookAt(0, 0.8)
                Connections {
                    target: root.model
                    function onTextReplaced(text: string) { field.setText(text) }
                }
            }
        }
        Item { width: 8; height: 1 }
        SmartFocus {
            id: mic
            objectName: "smart-search-microphone"
            visible: root.model.voiceAvailable
            width: visible ? 48 : 0
            height: 48
            y: (row.height - height) / 2
            dark: root.model.dark
            radius: 28
            activatable: !root.model.busy
            onActivated: root.model.toggleDictation()
            onActiveFocusChanged: if (mic.activeFocus) root.model.lookAt(0.75 * root.direction, 0.6)
            OmbrixIconButton {
                anchors.fill: parent
                focusPolicy: mic.tv ? Qt.NoFocus : Qt.StrongFocus
                enabled: !root.model.busy
                glyph: root.model.listening ? Glyphs.listening : Glyphs.microphone
                label: root.model.listening ? AppLocalizations.cancel : AppLocalizations.voiceSearch
                onClicked: root.model.toggleDictation()
                onActiveFocusChanged: if (activeFocus) root.model.lookAt(0.75 * root.direction, 0.6)
            }
        }
        SmartFocus {
            id: actionFocus
            objectName: root.model.busy ? "smart-search-cancel" : "smart-search-submit"
            width: 48; height: 48
            y: (row.height - height) / 2
            dark: root.model.dark
            radius: 28
            activatable: root.model.busy || root.model.submitEnabled
            onActivated: root.model.busy ? root.model.cancel() : root.model.submit()
            onActiveFocusChanged: if (actionFocus.activeFocus) root.model.lookAt(root.direction, 0.6)
            T.AbstractButton {
                id: actionButton
                objectName: "smartSearchAction"
                anchors.fill: parent
                focusPolicy: actionFocus.tv ? Qt.NoFocus : Qt.StrongFocus
                enabled: root.model.busy || root.model.submitEnabled
                Accessible.name: root.model.busy ? AppLocalizations.cancel : AppLocalizations.search
                onClicked: root.model.busy ? root.model.cancel() : root.model.submit()
                onActiveFocusChanged: if (activeFocus) root.model.lookAt(root.direction, 0.6)
                Keys.onReturnPressed: actionButton.clicked()
                Keys.onEnterPressed: actionButton.clicked()
                background: Rectangle {
                    radius: width / 2
                    color: actionButton.enabled ? root.model.palette.foreground
                                                : SmartPalettes.alpha(root.model.palette.foreground, 0.1)
                    border.width: actionButton.visualFocus && !actionFocus.tv ? 2 : 0
                    border.color: root.model.palette.highlight
                }
                contentItem: Item {
                    OmbrixIcon {
                        anchors.centerIn: parent
                        glyph: root.model.busy ? Glyphs.smartCancel : Glyphs.arrowUp
                        size: 23
                        color: actionButton.enabled ? root.model.palette.background
                                                    : SmartPalettes.alpha(root.model.palette.background, 0.38)
                    }
                }
                OmbrixToolTip {
                    text: actionButton.Accessible.name
                    shown: actionButton.hovered
                }
            }
        }
    }
}
