pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Settings

// The services page ("/settings/services"): the outside services
// (tracking, metadata, subtitles), nothing else.
Column {
    id: root
    focus: true

    // The services' sections (tracking services and the personal TMDB key
    // join them here); OpenSubtitles under "subtitles".
    Column {
        objectName: "externalServicesSections"
        width: root.width
        SettingsSection {
            width: parent.width
            compactTop: true
            grouped: true
            SettingsTarget {
                targetId: "subtitles"
                OpenSubtitlesSettingsRow {}
            }
        }
    }
}
