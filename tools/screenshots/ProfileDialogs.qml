pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Profiles
import Ombrix.Profiles

// The profile avatars at a glance (own pictures, icon tiles, the shell's
// tile and a picker), for the screenshots; the PIN dialog, its reset form
// and the edit dialog open over it on demand. Inside the kit's scope, like
// the application content.
ComponentKitScope {
    id: page
    required property ProfilePinDialogModel pinModel
    required property ProfilePinDialogModel resetModel
    required property EditProfileDialogModel editModel
    required property AvatarPickerModel pickerModel
    property alias pin: pin
    property alias reset: reset
    property alias edit: edit

    Rectangle {
        anchors.fill: parent
        color: Theme.scaffoldBackground
    }

    Column {
        x: 24
        y: 24
        width: parent.width - 48
        spacing: 16

        Flow {
            width: parent.width
            spacing: 12
            Repeater {
                model: ["ombrix:classic", "ombrix:cinema", "ombrix:headphones", "ombrix:pirate",
                        "ombrix:monster", "person", "face", "face_2", "face_3", "face_4", "face_5",
                        "face_6", "child_care", "pets", "sports_esports", "old-value"]
                ProfileAvatarWidget {
                    required property string modelData
                    size: 56
                    value: modelData
                    name: "Alex"
                }
            }
            ProfileAvatarTile {
                size: 56
                cornerRadius: 28
                value: "ombrix:pirate"
                name: "Sam"
            }
            ProfileAvatarTile {
                size: 56
                cornerRadius: 28
                value: "person"
                name: "Mia"
                kids: true
            }
        }
        AvatarPicker {
            width: Math.min(parent.width, 420)
            model: page.pickerModel
        }
    }

    ProfilePinDialog {
        id: pin
        model: page.pinModel
    }
    ProfilePinDialog {
        id: reset
        model: page.resetModel
    }
    EditProfileDialog {
        id: edit
        model: page.editModel
    }
}
