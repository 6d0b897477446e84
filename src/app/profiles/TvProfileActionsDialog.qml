pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Kit

// The actions of one profile of the manage-profiles TV dialog, where nothing
// can be dragged: the avatar and the name, then one focusable tile per
// action (`choices`, from the model's TV actions; the first takes the
// focus), and Cancel. Choosing a tile closes the dialog and reports it.
OmbrixAlertDialog {
    id: dialog
    objectName: "tvProfileActionsDialog"
    // The profile's row of the manage model (a map: id, name, avatarUrl, …).
    property var profile: ({})
    property int index: -1
    // The model's TV actions of that row (a list of maps: action, name, …).
    property var choices: []
    // A ManageProfilesModel.TvAction.
    signal chosen(int action)

    function show(profile, index, choices) {
        dialog.profile = profile
        dialog.index = index
        dialog.choices = choices
        dialog.open()
    }
    onOpened: Qt.callLater(() => {
        const first = tiles.itemAt(0)
        if (first) first.forceActiveFocus(Qt.TabFocusReason)
    })

    RowLayout {
        width: parent ? parent.width : 0
        spacing: 12
        ProfileAvatarTile {
            size: 36
            cornerRadius: 9
            value: dialog.profile.avatarUrl ?? ""
            hasValue: dialog.profile.hasAvatar ?? false
            name: dialog.profile.name ?? ""
            kids: dialog.profile.isKids ?? false
        }
        Text {
            objectName: "tvProfileActionsName"
            Layout.fillWidth: true
            text: dialog.profile.name ?? ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: Theme.headlineSmall.font
            color: Theme.text
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
    }
    Column {
        width: Math.min(360, parent ? parent.width : 360)
        spacing: 4
        Repeater {
            id: tiles
            model: dialog.choices
            delegate: TvFocusable {
                id: tile
                // One TV action (a map: action, name, label, glyph, danger).
                required property var modelData
                required property int index
                objectName: "tvProfileAction-" + tile.modelData.name
                width: parent ? parent.width : 0
                height: 52
                borderRadius: 12
                Accessible.role: Accessible.Button
                Accessible.name: tile.modelData.label
                onSelect: {
                    dialog.close()
                    dialog.chosen(tile.modelData.action)
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 12
                    color: tile.focused ? Theme.surfaceContainerHigh : "transparent"
                }
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    x: 16
                    spacing: 16
                    OmbrixIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        glyph: tile.modelData.glyph
                        size: 22
                        color: tile.modelData.danger ? Theme.danger : Theme.onSurfaceVariant
                    }
                    Text {
                        objectName: "tvProfileActionLabel"
                        anchors.verticalCenter: parent.verticalCenter
                        text: tile.modelData.label
                        textFormat: Text.PlainText
                        font: Theme.bodyLarge.font
                        color: tile.modelData.danger ? Theme.danger : Theme.onSurface
                    }
                }
            }
        }
    }
    actions: [
        OmbrixTextButton {
            objectName: "tvProfileActionsCancel"
            text: AppLocalizations.cancel
            onClicked: dialog.reject()
        }
    ]
}
