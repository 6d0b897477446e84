import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Live

// The TV guide over a plain page, on the model the shooter gives.
Rectangle {
    id: root
    property TvEpgGuideModel guide
    color: Theme.scaffoldBackground
    TvEpgGuide {
        anchors.fill: parent
        model: root.guide
        active: true
        focus: true
    }
}
