import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Details

// The episode strip of a playlist series (watched, in progress, masked and
// image-less cards; several seasons), a one-season strip with its static
// pill, and the spoiler protection row.
Rectangle {
    id: root
    property EpisodeStripModel strip
    property EpisodeStripModel single
    property EpisodeSpoilerProtectionToggleModel toggle
    color: Theme.scaffoldBackground

    Column {
        width: root.width
        y: 16
        spacing: 16
        EpisodesStrip {
            width: root.width
            strip: root.strip
        }
        EpisodesStrip {
            width: root.width
            strip: root.single
        }
        EpisodeSpoilerProtectionToggle {
            x: 16
            width: Math.min(root.width - 32, 640)
            model: root.toggle
        }
    }
}
