import QtQuick
import QtQuick.Layouts
import Ombrix.Kit
import Ombrix.App
import Ombrix.Services

// The personal TMDB row of the outside services: "Personal TMDB API", whether
// a credential is in use, a chevron; Enter or a click opens the credential
// dialog (the row is inert while the credential loads).
ColumnLayout {
    id: root
    property AppContent content: StartupGate.content as AppContent
    // The row's state (made over the application's content unless given).
    property PersonalTmdbSettingsModel model: PersonalTmdbSettingsModel {
        content: root.content
    }
    spacing: 0

    SettingsNavRow {
        objectName: "personalTmdbRow"
        Layout.fillWidth: true
        title: root.model.title
        subtitle: root.model.subtitle
        tappable: !root.model.loading
        trailing: SettingsChevron {}
        onTapped: root.model.open()
    }

    Loader {
        active: root.model.dialog !== null
        // The dialog is a popup: an item holds it.
        sourceComponent: Item {
            PersonalTmdbCredentialDialog {
                model: root.model.dialog
                onClosed: root.model.closeDialog()
            }
        }
    }
}
