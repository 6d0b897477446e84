import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Services

// The personal TMDB row on a page of its own, with its dialog when the
// row's model has one open.
Rectangle {
    id: root
    required property PersonalTmdbSettingsModel model
    color: Theme.surface

    Column {
        id: column
        width: Math.min(root.width, 720)
        anchors.horizontalCenter: parent.horizontalCenter
        focus: true
        SettingsSection {
            width: column.width
            compactTop: true
            grouped: true
            PersonalTmdbSettingsSection {
                objectName: "personalTmdbSection"
                width: column.width - 32
                model: root.model
                focus: true
            }
        }
    }
}
