import QtQuick
import Ombrix.Runtime
import Ombrix.Services

// The outside-services page over the settings background, scrollable.
Rectangle {
    id: root
    property ExternalServicesModel injected
    property TraktSettingsModel traktModel
    property TrackerSettingsModel simklModel
    property TrackerSettingsModel seenrModel
    color: Theme.scaffoldBackground
    Flickable {
        anchors.fill: parent
        contentHeight: sections.implicitHeight + 32
        ExternalServicesSections {
            id: sections
            width: parent.width
            injected: root.injected
            traktModel: root.traktModel
            simklModel: root.simklModel
            seenrModel: root.seenrModel
        }
    }
}
