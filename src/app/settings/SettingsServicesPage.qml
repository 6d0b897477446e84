pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Settings
import Ombrix.Services

// The services page ("/settings/services"): the outside services
// (tracking, metadata, subtitles), nothing else.
Column {
    id: root
    focus: true

    ExternalServicesSections {
        width: root.width
        subtitlesSection: Component { OpenSubtitlesSettingsRow {} }
    }
}
