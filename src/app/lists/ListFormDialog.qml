pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Lists

// The list form: name, optional description and the icon picker; Cancel
// and Create (or Save). Only the primary button submits; while saving both
// are disabled and the primary shows a progress ring. The error (a blank
// name, a failed write) shows under the form.
OmbrixAlertDialog {
    id: dialog
    objectName: "listFormDialog"
    required property ListFormModel model
    readonly property bool tv: FocusToolkit.tv
    title: dialog.model.title
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    onClosed: dialog.model.dismissed()

    Connections {
        target: dialog.model
        function onCloseRequested() { dialog.close() }
    }
    ListDialogKeyGuard {
        window: dialog.parent ? dialog.parent.Window.window : null
        active: dialog.tv && dialog.opened
    }

    Column {
        width: parent ? parent.width : 320
        spacing: 16
        TvTextField {
            id: name
            objectName: "listFormName"
            width: parent.width
            label: AppLocalizations.name
            hint: AppLocalizations.watchLaterExample
            capitalization: "sentences"
            textInputAction: "next"
            autofocus: true
            autoOpenKeyboard: dialog.tv
            text: dialog.model.initialName
            KeyNavigation.down: description
        }
        TvTextField {
            id: description
            objectName: "listFormDescription"
            width: parent.width
            label: AppLocalizations.descriptionOptional
            capitalization: "sentences"
            text: dialog.model.initialDescription
            KeyNavigation.down: icons
        }
        Column {
            width: parent.width
            spacing: 8
            Text {
                text: AppLocalizations.icon
                textFormat: Text.PlainText
                font: Theme.bodySmall.font
                color: Theme.text
            }
            Flow {
                id: icons
                objectName: "listFormIcons"
                width: parent.width
                spacing: 8
                Repeater {
                    model: dialog.model.icons
                    TvFocusable {
                        id: tile
                        // An icon of the set (a map: key, glyph).
                        required property var modelData
                        readonly property bool chosen: tile.modelData.key === dialog.model.selectedIcon
                        objectName: "listIcon-" + tile.modelData.key
                        width: 40
                        height: 40
                        borderRadius: 8
                        defaultDecoration: !dialog.tv
                        onSelect: dialog.model.chooseIcon(tile.modelData.key)
                        Accessible.role: Accessible.RadioButton
                        Accessible.name: tile.modelData.key
                        Accessible.checked: tile.chosen
                        Rectangle {
                            anchors.fill: parent
                            radius: 8
                            color: tile.chosen ? Theme.primaryContainer : Theme.surfaceContainerHighest
                            border.width: tile.chosen ? 2 : 0
                            border.color: Theme.primary
                            OmbrixIcon {
                                anchors.centerIn: parent
                                glyph: tile.modelData.glyph
                                size: 20
                                color: tile.chosen ? Theme.primary : Theme.mutedText
                            }
                        }
                    }
                }
            }
        }
        Text {
            objectName: "listFormError"
            width: parent.width
            visible: dialog.model.error.length > 0
            text: dialog.model.error
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 13 * Theme.textScale
            color: Theme.danger
        }
    }

    actions: [
        OmbrixTextButton {
            objectName: "listFormCancel"
            text: AppLocalizations.cancel
            tvDialogStyle: true
            enabled: !dialog.model.saving
            onClicked: dialog.close()
        },
        OmbrixFilledButton {
            objectName: "listFormSubmit"
            text: dialog.model.submitLabel
            tvDialogStyle: true
            busy: dialog.model.saving
            enabled: !dialog.model.saving
            onClicked: dialog.model.submit(name.text, description.text)
        }
    ]
}
